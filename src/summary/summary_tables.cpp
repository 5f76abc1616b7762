// The summary tables and the addition of one selection of rows into them.
//
// A summary table is "Categoria" then one column per year: "Año1".."Año7" for
// the years of the year map, then, as values arrive, a column per year outside
// it named by the year. The 12 by 7 block starts at whole 0 and always holds
// numbers; a cell of an added row or column holds a value only where one was
// added, and stays empty elsewhere. Rows stay in ascending category order.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "summary/steps.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"
#include "xlsx/limits.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

constexpr std::int64_t kFirstCategory = 1;
constexpr std::int64_t kLastCategory = 12;
//! The largest summary table: the rows and columns of a worksheet, and a
//! bound on its cells far above any real summary (13 categories by a few
//! dozen years) that keeps a table of garbage keys from exhausting memory.
constexpr std::size_t kMaxSummaryRows = xlsx::kMaxSheetRows - 1;  // row 1 holds the names
constexpr std::size_t kMaxSummaryColumns = xlsx::kMaxSheetColumns;
constexpr std::size_t kMaxSummaryCells = 10000000;

//! A whole-valued fraction becomes the whole number, so that 3.0 and 3 file
//! under one category and one year.
Cell normalised(const Cell& key) {
  if (key.is_float()) {
    if (auto whole = whole_value(key)) return Cell::integer(*whole);
  }
  return key;
}

//! The summary column of an entry year: the year map's name, else the year
//! itself as its header cell, a number or a text as the year was (so the year
//! 2017 and the text "2017" head two columns).
struct YearColumn {
  std::string name;
  bool name_is_number = false;
  bool operator==(const YearColumn&) const = default;
};

YearColumn year_column(const Cell& year) {
  if (auto whole = whole_value(year)) {
    if (auto mapped = reference::year_column(*whole)) return {*mapped, false};
    return {std::to_string(*whole), true};
  }
  return {plain_text(year), year.is_number()};
}

std::size_t position_of(const Table& summary, const YearColumn& column) {
  return summary.position(column.name, column.name_is_number);
}

//! Distinct cells (whole-valued fractions as whole numbers) in ascending order.
std::vector<Cell> distinct_ascending(const Column& keys) {
  std::unordered_set<Cell, CellHash> seen;
  std::vector<Cell> distinct;
  for (const Cell& key : keys) {
    Cell value = normalised(key);
    if (seen.insert(value).second) distinct.push_back(std::move(value));
  }
  std::sort(distinct.begin(), distinct.end(), key_less);
  return distinct;
}

std::unordered_map<Cell, std::size_t, CellHash> rows_by_category(const Table& summary) {
  std::unordered_map<Cell, std::size_t, CellHash> rows;
  const Column& categories = summary[kCategoria];
  for (std::size_t row = 0; row < categories.size(); ++row)
    rows.emplace(categories[row], row);
  return rows;
}

//! The year columns the table lacks, in the order given, each once.
std::vector<YearColumn> missing_year_columns(const Table& summary, const std::vector<Cell>& years) {
  std::vector<YearColumn> missing;
  for (const Cell& year : years) {
    YearColumn column = year_column(year);
    if (position_of(summary, column) != Table::npos) continue;
    if (std::find(missing.begin(), missing.end(), column) == missing.end())
      missing.push_back(std::move(column));
  }
  return missing;
}

//! The categories the table lacks (already distinct and ascending).
std::vector<Cell> missing_categories(const Table& summary, const std::vector<Cell>& categories) {
  const auto rows = rows_by_category(summary);
  std::vector<Cell> missing;
  for (const Cell& category : categories) {
    if (!rows.count(category)) missing.push_back(category);
  }
  return missing;
}

//! A summary has a few categories and a few dozen years. Categories or years
//! that are no such thing (identifiers, dates) would make a table that no
//! sheet holds and no memory fits: refused with the sheet and columns to check.
void check_summary_size(const Table& summary, const Table& selection, std::size_t rows,
                        std::size_t columns) {
  if (rows <= kMaxSummaryRows && columns <= kMaxSummaryColumns &&
      rows * columns <= kMaxSummaryCells) {
    return;
  }
  throw ErrorPlace()
      .sheet(selection.name())
      .error("sus valores darían a la tabla \"" + summary.name() + "\" del resumen " +
             std::to_string(rows) + " categorías y " + std::to_string(columns - 1) +
             " columnas de año, más de las que un resumen puede tener: revise las columnas \"" +
             kCategoria + "\" y \"" + kAnoEntrada + "\"");
}

//! Appends the year columns; their cells start empty.
void add_year_columns(Table& summary, const std::vector<YearColumn>& columns) {
  for (const YearColumn& column : columns)
    summary.append(column.name, Column(summary.rows()), column.name_is_number);
}

//! Adds rows for new categories, keeping categories ascending; the new rows'
//! year cells start empty.
void add_category_rows(Table& summary, const std::vector<Cell>& added) {
  if (added.empty()) return;
  const auto old_rows = rows_by_category(summary);
  std::vector<Cell> merged(summary[kCategoria].begin(), summary[kCategoria].end());
  merged.insert(merged.end(), added.begin(), added.end());
  std::stable_sort(merged.begin(), merged.end(), key_less);

  Table rebuilt(summary.name(), summary.columns());
  for (std::size_t c = 0; c < summary.width(); ++c)
    rebuilt.set_name_is_number(c, summary.name_is_number(c));
  rebuilt.reserve(merged.size());
  for (const Cell& category : merged) {
    std::vector<Cell> cells(summary.width());
    cells[0] = category;
    const auto old_row = old_rows.find(category);
    if (old_row != old_rows.end()) {
      for (std::size_t c = 1; c < summary.width(); ++c)
        cells[c] = summary.column(c)[old_row->second];
    }
    rebuilt.add_row(std::move(cells));
  }
  summary = std::move(rebuilt);
}

}  // namespace

long double table_total(const Table& summary) {
  long double total = 0;
  for (std::size_t column = 0; column < summary.width(); ++column) {
    if (summary.columns()[column] == kCategoria) continue;
    for (const Cell& cell : summary.column(column)) {
      if (cell.is_number()) total += cell.as_double();
    }
  }
  return total;
}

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

  const std::vector<YearColumn> new_columns =
      missing_year_columns(summary, distinct_ascending(years));
  const std::vector<Cell> new_rows = missing_categories(summary, distinct_ascending(categories));
  check_summary_size(summary, selection, summary.rows() + new_rows.size(),
                     summary.width() + new_columns.size());
  add_year_columns(summary, new_columns);
  add_category_rows(summary, new_rows);

  const auto rows = rows_by_category(summary);
  for (std::size_t r = 0; r < sums.rows(); ++r) {
    const std::size_t row = rows.at(normalised(categories[r]));
    Cell& cell = summary.cells(position_of(summary, year_column(years[r])))[row];
    cell = cell.empty() ? values[r] : add(cell, values[r]);
  }
}

}  // namespace brae::summary
