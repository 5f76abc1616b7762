// Group sums: the sum of a values column per combination of key columns (empty
// values count 0), one row per combination in ascending key order, keys first.
// Rows with an empty key take no part.
#include <numeric>

#include "table/row_groups.hpp"
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

Table group_sum(const Table& table, const std::vector<std::string>& keys,
                const std::string& values) {
  table.require(keys);
  table.require_numbers(values);
  const Column& amounts = table[values];
  const std::vector<const Column*> key_columns = detail::key_columns(table, keys);
  const detail::RowGroups groups =
      detail::group_rows(key_columns, table.rows(), detail::EmptyKeys::Skip);

  std::vector<Cell> sums(groups.size(), Cell(0));
  for (std::size_t r = 0; r < table.rows(); ++r) {
    std::uint32_t g = groups.group[r];
    if (g == detail::RowGroups::kNoGroup || amounts[r].empty()) continue;
    sums[g] = add(sums[g], amounts[r]);
  }
  const std::vector<std::uint32_t> order = detail::ascending_groups(groups, key_columns, {});

  std::vector<std::string> names(keys);
  names.push_back(values);
  std::vector<Column> columns(names.size());
  for (Column& column : columns)
    column.reserve(order.size());
  for (std::uint32_t g : order) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      columns[k].push_back((*key_columns[k])[groups.first_row[g]]);
    }
    columns.back().push_back(sums[g]);
  }
  std::vector<std::int64_t> labels(order.size());
  std::iota(labels.begin(), labels.end(), std::int64_t{0});
  return Table::from_columns(table.name(), std::move(names), std::move(columns), std::move(labels));
}

}  // namespace brae
