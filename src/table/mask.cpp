// Masks: the outcome of a test, one flag per row, and their combinations.
#include <algorithm>

#include "table/column.hpp"
#include "table/length_check.hpp"

namespace brae {

// Any nonzero flag adds one, so a flag of 2 still counts as a single row.
std::size_t Mask::count() const noexcept {
  std::size_t n = 0;
  for (std::uint8_t flag : *this)
    n += flag != 0;
  return n;
}

// Stops at the first set flag; an empty mask gives false.
bool Mask::any() const noexcept {
  return std::any_of(begin(), end(), [](std::uint8_t flag) { return flag != 0; });
}

Mask operator&(const Mask& a, const Mask& b) {
  // Must come before the loop, which indexes b up to a's length.
  detail::require_same_length(a.size(), b.size(), "y");
  Mask out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out[i] = (a[i] && b[i]) ? 1 : 0;
  return out;
}

Mask operator|(const Mask& a, const Mask& b) {
  detail::require_same_length(a.size(), b.size(), "o");
  Mask out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out[i] = (a[i] || b[i]) ? 1 : 0;
  return out;
}

// Every nonzero flag becomes 0, so the result holds only 0 and 1.
Mask operator!(const Mask& a) {
  Mask out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out[i] = a[i] ? 0 : 1;
  return out;
}

}  // namespace brae
