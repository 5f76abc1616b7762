// Deduplication: of rows equal in the given columns (empty equals empty) the
// first or the last stays; surviving rows keep their order and labels.
#include "table/row_groups.hpp"
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

Table deduplicate(const Table& table, const std::vector<std::string>& keys, Keep keep) {
  table.require(keys);
  const detail::RowGroups groups =
      detail::group_rows(detail::key_columns(table, keys), table.rows(), detail::EmptyKeys::Match);
  Mask survivors(table.rows(), 0);
  if (keep == Keep::First) {
    for (std::uint32_t r : groups.first_row)
      survivors[r] = 1;
    return table.filter(survivors);
  }
  std::vector<std::size_t> last_row(groups.size());
  for (std::size_t r = 0; r < table.rows(); ++r)
    last_row[groups.group[r]] = r;
  for (std::size_t r : last_row)
    survivors[r] = 1;
  return table.filter(survivors);
}

}  // namespace brae
