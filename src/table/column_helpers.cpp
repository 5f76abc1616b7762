// Small column builders: coalesce and constant columns.
#include "table/column.hpp"
#include "table/length_check.hpp"

namespace brae {

// Lengths are checked first because the loop indexes both columns by the first's rows. A row empty
// in both stays empty; a text in first beats a number in second.
Column coalesce(const Column& first, const Column& second) {
  detail::require_same_length(first.size(), second.size(), "coalesce");
  Column out;
  out.reserve(first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    out.push_back(first[i].empty() ? second[i] : first[i]);
  }
  return out;
}

Column constant(std::size_t n, const Cell& value) {
  return Column(n, value);
}

}  // namespace brae
