// Stacking tables: the rows of each table in turn under the union of their
// columns, in order of first appearance; a table lacking a column contributes
// empty cells to it. Labels are kept as they are. Also in place: rows appended
// below a table's own, and a table's last rows replaced by another table's.
#include <algorithm>

#include "table/length_check.hpp"
#include "table/parallel.hpp"
#include "table/table.hpp"

namespace brae {

namespace {

// The names of `names` followed by those of the tables it lacks, in order of
// first appearance.
std::vector<std::string> union_of_names(std::vector<std::string> names,
                                        const std::vector<const Table*>& tables) {
  for (const Table* table : tables) {
    for (const std::string& name : table->columns()) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

std::size_t rows_of(const std::vector<const Table*>& tables) {
  std::size_t rows = 0;
  for (const Table* table : tables)
    rows += table->rows();
  return rows;
}

void append_labels(std::vector<std::int64_t>& labels, const std::vector<const Table*>& tables) {
  for (const Table* table : tables)
    labels.insert(labels.end(), table->labels().begin(), table->labels().end());
}

// The cells of the column `name` of each table in turn, empty for a table
// without it, appended to `column`.
void append_cells(Column& column, const std::string& name,
                  const std::vector<const Table*>& tables) {
  for (const Table* table : tables) {
    const std::size_t p = table->position(name);
    if (p == Table::npos) {
      column.resize(column.size() + table->rows());
      continue;
    }
    const Column& source = table->column(p);
    column.insert(column.end(), source.begin(), source.end());
  }
}

}  // namespace

Table stack(const std::vector<const Table*>& tables) {
  if (tables.empty()) return Table();
  std::vector<std::string> names = union_of_names({}, tables);
  const std::size_t total_rows = rows_of(tables);

  std::vector<std::int64_t> labels;
  labels.reserve(total_rows);
  append_labels(labels, tables);
  // Columns are independent: long ones are stacked on several threads.
  std::vector<Column> columns(names.size());
  const bool long_columns = total_rows * names.size() >= detail::kParallelGrain;
  detail::parallel_tasks(names.size(), long_columns, [&](std::size_t c) {
    columns[c].reserve(total_rows);
    append_cells(columns[c], names[c], tables);
  });

  return Table::from_columns(tables.front()->name(), std::move(names), std::move(columns),
                             std::move(labels));
}

Table stack(const Table& a, const Table& b) {
  return stack(std::vector<const Table*>{&a, &b});
}

void Table::append_rows(const std::vector<const Table*>& tables) {
  const std::vector<std::string> names = union_of_names(names_, tables);
  for (std::size_t c = names_.size(); c < names.size(); ++c)
    set(names[c], Column(rows()));
  const std::size_t total_rows = rows() + rows_of(tables);
  // Only a column without room for the new rows is moved; the others take the
  // new cells where they are. Long work is shared among threads.
  const bool moves = std::any_of(data_.begin(), data_.end(), [&](const Column& column) {
    return column.capacity() < total_rows;
  });
  const std::size_t cells_written = (moves ? total_rows : total_rows - rows()) * names_.size();
  detail::parallel_tasks(names_.size(), cells_written >= detail::kParallelGrain,
                         [&](std::size_t c) {
                           data_[c].reserve(total_rows);
                           append_cells(data_[c], names_[c], tables);
                         });
  labels_.reserve(total_rows);
  append_labels(labels_, tables);
}

void replace_last_rows(Table& table, std::size_t first, const Table& rows) {
  detail::require_same_length(first + rows.rows(), table.rows(), "filas finales");
  for (const std::string& name : rows.columns()) {
    if (!table.has(name)) table.set(name, Column(table.rows()));
  }
  for (const std::string& name : table.columns()) {
    const std::span<Cell> tail = table.cells(name).subspan(first);
    if (!rows.has(name)) {
      std::fill(tail.begin(), tail.end(), Cell());
      continue;
    }
    const Column& source = rows[name];
    std::copy(source.begin(), source.end(), tail.begin());
  }
  std::vector<std::int64_t> labels = table.labels();
  std::copy(rows.labels().begin(), rows.labels().end(),
            labels.begin() + static_cast<std::ptrdiff_t>(first));
  table.set_labels(std::move(labels));
}

}  // namespace brae
