// Stacking tables: the rows of each table in turn under the union of their
// columns, in order of first appearance; a table lacking a column contributes
// empty cells to it. Labels are kept as they are.
#include <algorithm>

#include "table/parallel.hpp"
#include "table/table.hpp"

namespace brae {

Table stack(const std::vector<const Table*>& tables) {
  if (tables.empty()) return Table();
  std::vector<std::string> names;
  std::size_t total_rows = 0;
  for (const Table* table : tables) {
    total_rows += table->rows();
    for (const std::string& name : table->columns()) {
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }

  std::vector<std::int64_t> labels;
  labels.reserve(total_rows);
  for (const Table* table : tables)
    labels.insert(labels.end(), table->labels().begin(), table->labels().end());
  // Columns are independent: long ones are stacked on several threads.
  std::vector<Column> columns(names.size());
  const bool long_columns = total_rows * names.size() >= detail::kParallelGrain;
  detail::parallel_tasks(names.size(), long_columns, [&](std::size_t c) {
    Column& column = columns[c];
    column.reserve(total_rows);
    for (const Table* table : tables) {
      const std::size_t p = table->position(names[c]);
      if (p == Table::npos) {
        column.resize(column.size() + table->rows());
        continue;
      }
      const Column& source = table->column(p);
      column.insert(column.end(), source.begin(), source.end());
    }
  });

  return Table::from_columns(tables.front()->name(), std::move(names), std::move(columns),
                             std::move(labels));
}

Table stack(const Table& a, const Table& b) {
  return stack(std::vector<const Table*>{&a, &b});
}

}  // namespace brae
