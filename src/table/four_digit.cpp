// Four-digit form of substation and line identifiers ("IUS", "IUL"): the digits
// of a number's whole part, left-padded with "0" to four characters (7 and 7.0
// give "0007"); longer numbers stay as they are. A negative number keeps its
// sign in front of the padding ("-007"), as a zero-fill does. An identifier
// written as a text of digits counts as its number.
#include <cmath>
#include <cstdio>
#include <string>

#include "table/column.hpp"
#include "table/number_compare.hpp"

namespace brae {

namespace {

constexpr std::size_t kIdentifierWidth = 4;

std::string whole_part_digits(const Cell& c) {
  if (c.is_int()) return std::to_string(c.as_int());
  double whole = std::trunc(c.as_double());
  if (auto exact = detail::exact_int64(whole)) return std::to_string(*exact);
  char buffer[400];
  std::snprintf(buffer, sizeof(buffer), "%.0f", whole);
  return buffer;
}

// Digits padded to four characters, longer ones kept.
std::string padded(std::string digits) {
  if (digits.size() < kIdentifierWidth) digits.insert(0, kIdentifierWidth - digits.size(), '0');
  return digits;
}

}  // namespace

bool is_digit_text(std::string_view text) noexcept {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Cell four_digit_identifier(const Cell& c) {
  if (c.is_number()) return four_digit(c);
  if (!c.is_text() || !is_digit_text(c.as_text())) return Cell();
  // The text's number: its leading zeros go.
  const std::string_view digits = c.as_text();
  const std::size_t first = digits.find_first_not_of('0');
  return Cell::text(
      padded(std::string(first == std::string_view::npos ? "0" : digits.substr(first))));
}

Cell four_digit(const Cell& c) {
  if (!c.is_number() || std::isinf(c.as_double())) return Cell();
  std::string digits = whole_part_digits(c);
  bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.erase(0, 1);
  std::size_t width = negative ? kIdentifierWidth - 1 : kIdentifierWidth;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return Cell::text(negative ? "-" + digits : digits);
}

}  // namespace brae
