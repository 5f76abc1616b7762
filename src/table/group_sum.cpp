// Group sums by hashing: the sum of a values column per combination of key
// columns (empty values count 0), one row per combination in ascending key
// order, keys first. Rows with an empty key take no part.
#include <algorithm>
#include <numeric>

#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

Table group_sum(const Table& table, const std::vector<std::string>& keys,
                const std::string& values) {
  table.require(keys);
  table.require_numbers(values);
  const Column& amounts = table[values];
  const std::size_t n = table.rows();
  detail::RowKeys row_keys(detail::key_columns(table, keys), n);
  detail::KeyTable groups(row_keys, n);

  std::vector<Cell> sums;
  for (std::size_t r = 0; r < n; ++r) {
    if (row_keys.has_empty(r)) continue;
    std::uint32_t g = groups.insert(r);
    if (g == sums.size()) sums.emplace_back(0);
    if (!amounts[r].empty()) sums[g] = add(sums[g], amounts[r]);
  }

  std::vector<std::uint32_t> order(groups.groups());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return detail::keys_less(row_keys, groups.first_row(a), row_keys, groups.first_row(b));
  });

  std::vector<std::string> names(keys);
  names.push_back(values);
  std::vector<Column> columns(names.size());
  for (Column& column : columns)
    column.reserve(order.size());
  for (std::uint32_t g : order) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      columns[k].push_back(row_keys.cell(k, groups.first_row(g)));
    }
    columns.back().push_back(sums[g]);
  }
  std::vector<std::int64_t> labels(order.size());
  std::iota(labels.begin(), labels.end(), std::int64_t{0});
  return Table::from_columns(table.name(), std::move(names), std::move(columns), std::move(labels));
}

}  // namespace brae
