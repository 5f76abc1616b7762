// A cell read as a whole number, in the two ways the rules need: the whole
// number a cell holds (levels, categories and years are whole numbers, held as
// fractions when their column has an empty cell), and the whole part of a
// number (a fraction loses what follows the point). Both are exact: a fraction
// is never rounded, and nothing beyond 64 bits is taken.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "table/cell.hpp"
#include "table/number_compare.hpp"

namespace brae {

//! The whole number a cell holds: a whole number, or a fraction without
//! fractional part within 64 bits; none for anything else (text, empty, 2.5).
inline std::optional<std::int64_t> whole_value(const Cell& cell) noexcept {
  if (cell.is_int()) return cell.as_int();
  if (!cell.is_float()) return std::nullopt;
  return detail::exact_int64(cell.as_double());
}

//! The whole part of a number cell (2.9 gives 2, -2.9 gives -2) within 64 bits;
//! none for a text, an empty cell, an infinite value or one beyond 64 bits.
inline std::optional<std::int64_t> whole_part(const Cell& cell) noexcept {
  if (cell.is_int()) return cell.as_int();
  if (!cell.is_float()) return std::nullopt;
  constexpr double kTwo63 = 9223372036854775808.0;
  const double value = cell.as_double();
  if (!std::isfinite(value) || std::fabs(value) >= kTwo63) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace brae
