// A cell read as a whole number, in the three ways the rules need: the whole
// number a cell holds (levels, categories and years are whole numbers, held as
// fractions when their column has an empty cell), the whole part of a number (a
// fraction loses what follows the point), and the conversion of a column to
// whole numbers that also reads a text of digits. All are exact: a fraction is
// never rounded, and nothing beyond 64 bits is taken.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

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

//! A cell converted to a whole number as a column of levels is: a number loses
//! its fractional part (2.5 gives 2), a text of digits with or without a
//! leading "-" gives its number ("3" gives 3); none for any other text ("N3",
//! "3.0"), an empty cell, an infinite value or one beyond 64 bits.
inline std::optional<std::int64_t> whole_number_of(const Cell& cell) noexcept {
  if (const auto whole = whole_part(cell)) return whole;
  if (!cell.is_text()) return std::nullopt;
  const std::string_view text = cell.as_text();
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace brae
