// Reading a cell as a whole number: levels, categories and years of the summary
// are whole numbers, held as fractions when their column has an empty cell.
#include <cmath>

#include "summary/steps.hpp"

namespace brae::summary {

namespace {
// Beyond 2^53 a double no longer tells neighbouring whole numbers apart.
constexpr double kLargestExactWhole = 9007199254740992.0;
}  // namespace

std::optional<std::int64_t> whole_number(const Cell& cell) {
  if (cell.is_int()) return cell.as_int();
  if (!cell.is_float()) return std::nullopt;
  const double value = cell.as_double();
  if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
  if (std::fabs(value) > kLargestExactWhole) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace brae::summary
