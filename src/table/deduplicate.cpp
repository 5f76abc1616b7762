// Deduplication by hashing: of rows equal in the given columns (empty equals
// empty) the first or the last stays; surviving rows keep their order and labels.
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

Table deduplicate(const Table& table, const std::vector<std::string>& keys, Keep keep) {
  table.require(keys);
  const std::size_t n = table.rows();
  detail::RowKeys row_keys(detail::key_columns(table, keys), n);
  detail::KeyTable groups(row_keys, n);

  Mask survivors(n, 0);
  if (keep == Keep::First) {
    for (std::size_t r = 0; r < n; ++r) {
      std::size_t before = groups.groups();
      groups.insert(r);
      if (groups.groups() != before) survivors[r] = 1;
    }
    return table.filter(survivors);
  }
  std::vector<std::size_t> last_row;
  for (std::size_t r = 0; r < n; ++r) {
    std::uint32_t g = groups.insert(r);
    if (g == last_row.size()) last_row.push_back(r);
    last_row[g] = r;
  }
  for (std::size_t r : last_row)
    survivors[r] = 1;
  return table.filter(survivors);
}

}  // namespace brae
