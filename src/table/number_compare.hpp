// Exact comparison of whole numbers and fractions by value, without the
// rounding of converting a large whole number to a double.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "table/cell.hpp"

namespace brae::detail {

//! The whole number a double holds exactly, when it holds one within 64 bits.
inline std::optional<std::int64_t> exact_int64(double d) noexcept {
  // 2^63 is not representable as int64; every double below it in magnitude is.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (!(d >= -kTwo63 && d < kTwo63)) return std::nullopt;
  if (std::trunc(d) != d) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

//! -1, 0 or 1 as a whole number compares with a double (neither is NaN).
inline int compare_int_double(std::int64_t i, double d) noexcept {
  constexpr double kTwo63 = 9223372036854775808.0;
  if (d >= kTwo63) return -1;
  if (d < -kTwo63) return 1;
  double t = std::trunc(d);
  auto whole = static_cast<std::int64_t>(t);
  if (i != whole) return i < whole ? -1 : 1;
  if (d == t) return 0;
  return d > t ? -1 : 1;
}

//! -1, 0 or 1 for two number cells.
inline int compare_numbers(const Cell& a, const Cell& b) noexcept {
  if (a.is_int() && b.is_int()) {
    return a.as_int() < b.as_int() ? -1 : (a.as_int() > b.as_int() ? 1 : 0);
  }
  if (a.is_int()) return compare_int_double(a.as_int(), b.as_double());
  if (b.is_int()) return -compare_int_double(b.as_int(), a.as_double());
  double x = a.as_double(), y = b.as_double();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace brae::detail
