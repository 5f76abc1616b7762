// Row orders from masks: the positions where a mask holds, and the order that
// moves those rows after the others.
#include "table/length_check.hpp"
#include "table/table.hpp"

namespace brae {

std::vector<std::size_t> rows_where(const Mask& rows) {
  std::vector<std::size_t> positions;
  positions.reserve(rows.count());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r]) positions.push_back(r);
  }
  return positions;
}

std::vector<std::size_t> order_with_rows_last(const Mask& rows) {
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r]) order.push_back(r);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r]) order.push_back(r);
  }
  return order;
}

void move_rows_to_end(Table& table, const Mask& rows) {
  detail::require_same_length(rows.size(), table.rows(), "filas al final");
  table.reorder(order_with_rows_last(rows));
}

}  // namespace brae
