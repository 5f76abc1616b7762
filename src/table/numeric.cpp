// Numeric reading of cells: numbers stay; a text that reads as a number with a
// point as decimal mark (optional sign and exponent, surrounding white space
// allowed) becomes that number; anything else becomes empty. "12,5" does not
// read: a comma is never a decimal mark here.
#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

#include "table/column.hpp"

namespace brae {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && is_space(s.back()))
    s.remove_suffix(1);
  return s;
}

// The shape of a decimal number: [sign] (digits [. [digits]] | . digits)
// [(e|E) [sign] digits]. Returns false for anything else; tells whether the
// number is written as a whole number (no point, no exponent).
bool decimal_shape(std::string_view s, bool& whole) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && is_digit(s[i]))
    ++i, ++int_digits;
  whole = true;
  if (i < s.size() && s[i] == '.') {
    whole = false;
    ++i;
    while (i < s.size() && is_digit(s[i]))
      ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    whole = false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i]))
      ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// strtod in the "C" locale, whatever locale the program runs under; it gives
// an infinite value for magnitudes beyond the double range, as a reading should.
double read_double(const std::string& s) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(s.c_str(), nullptr, c_locale);
}

Cell read_text(std::string_view text) {
  std::string_view s = trimmed(text);
  bool whole = false;
  if (!decimal_shape(s, whole)) return Cell();
  if (whole) {
    std::string_view digits = s;
    if (digits.front() == '+') digits.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size()) return Cell::integer(value);
  }
  return Cell(read_double(std::string(s)));
}

}  // namespace

Cell numeric(const Cell& c) {
  if (c.is_text()) return read_text(c.as_text());
  return c;
}

Column numeric(const Column& a) {
  return each_cell(a, [](const Cell& c) { return numeric(c); });
}

}  // namespace brae
