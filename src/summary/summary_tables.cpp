// The summary tables and the addition of one selection of rows into them.
//
// A summary table is "Categoria" then one column per year: "Año1".."Año7" for
// the years of the year map, then, as values arrive, a column per year outside
// it named by the year. The 12 by 7 block starts at whole 0 and always holds
// numbers; a cell of an added row or column holds a value only where one was
// added, and stays empty elsewhere. Rows stay in ascending category order.
#include <algorithm>

#include "reference/parameters.hpp"
#include "summary/steps.hpp"

namespace brae::summary {

namespace {

constexpr std::int64_t kFirstCategory = 1;
constexpr std::int64_t kLastCategory = 12;

//! A whole-valued fraction becomes the whole number, so that 3.0 and 3 file
//! under one category and one year.
Cell normalised(const Cell& key) {
  if (key.is_float()) {
    if (auto whole = whole_number(key)) return Cell::integer(*whole);
  }
  return key;
}

//! Summary column of an entry year: the year map's name, else the year itself.
std::string year_column_name(const Cell& year) {
  if (auto whole = whole_number(year)) {
    if (auto mapped = reference::year_column(*whole)) return *mapped;
    return std::to_string(*whole);
  }
  return plain_text(year);
}

//! Distinct cells in ascending order.
std::vector<Cell> distinct_ascending(const Column& keys) {
  std::vector<Cell> distinct;
  for (const Cell& key : keys) {
    Cell value = normalised(key);
    if (std::find(distinct.begin(), distinct.end(), value) == distinct.end()) {
      distinct.push_back(std::move(value));
    }
  }
  std::stable_sort(distinct.begin(), distinct.end(), key_less);
  return distinct;
}

std::size_t row_of(const Table& summary, const Cell& category) {
  const Column& categories = summary[kCategoria];
  const auto found = std::find(categories.begin(), categories.end(), category);
  return found == categories.end() ? Table::npos
                                   : static_cast<std::size_t>(found - categories.begin());
}

//! Appends, in order, the year columns the table lacks; their cells start empty.
void add_year_columns(Table& summary, const std::vector<Cell>& years) {
  for (const Cell& year : years) {
    const std::string name = year_column_name(year);
    if (!summary.has(name)) summary.set(name, Column(summary.rows()));
  }
}

//! Adds rows for the categories the table lacks, keeping categories ascending;
//! the new rows' year cells start empty.
void add_category_rows(Table& summary, const std::vector<Cell>& categories) {
  std::vector<Cell> added;
  for (const Cell& category : categories) {
    if (row_of(summary, category) == Table::npos) added.push_back(category);
  }
  if (added.empty()) return;

  std::vector<Cell> merged(summary[kCategoria].begin(), summary[kCategoria].end());
  merged.insert(merged.end(), added.begin(), added.end());
  std::stable_sort(merged.begin(), merged.end(), key_less);

  Table rebuilt(summary.name(), summary.columns());
  rebuilt.reserve(merged.size());
  for (const Cell& category : merged) {
    const std::size_t old_row = row_of(summary, category);
    std::vector<Cell> cells(summary.width());
    cells[0] = category;
    if (old_row != Table::npos) {
      for (std::size_t c = 1; c < summary.width(); ++c)
        cells[c] = summary.column(c)[old_row];
    }
    rebuilt.add_row(std::move(cells));
  }
  summary = std::move(rebuilt);
}

}  // namespace

Table summary_table(std::string name) {
  std::vector<std::string> columns = {kCategoria};
  for (const auto& [year, column] : reference::data().year_map_dict)
    columns.push_back(column);
  Table table(std::move(name), columns);
  table.reserve(kLastCategory - kFirstCategory + 1);
  for (std::int64_t category = kFirstCategory; category <= kLastCategory; ++category) {
    std::vector<Cell> cells(columns.size(), Cell::integer(0));
    cells[0] = Cell::integer(category);
    table.add_row(std::move(cells));
  }
  return table;
}

void add_to_summary(Table& summary, const Table& selection) {
  if (selection.rows() == 0) return;
  // One row per category and year present, ascending by category then year;
  // empty categories and years are left out, empty values count 0.
  const Table sums = group_sum(selection, {kCategoria, kAnoEntrada}, kValorReconocido);
  if (sums.rows() == 0) return;
  const Column& categories = sums.column(0);
  const Column& years = sums.column(1);
  const Column& values = sums.column(2);

  add_year_columns(summary, distinct_ascending(years));
  add_category_rows(summary, distinct_ascending(categories));

  for (std::size_t r = 0; r < sums.rows(); ++r) {
    const std::size_t row = row_of(summary, normalised(categories[r]));
    Cell& cell = summary[year_column_name(years[r])][row];
    cell = cell.empty() ? values[r] : add(cell, values[r]);
  }
}

}  // namespace brae::summary
