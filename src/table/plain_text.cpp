// Plain text of a cell. A fraction is written in its shortest decimal form that
// reads back to the same double, in positional notation for decimal exponents
// from -4 to 15 and in scientific notation ("1e+16", "1.5e-05") beyond, so that
// a whole fraction reads "2019.0" and never "2019".
#include <charconv>
#include <cstdlib>
#include <string>

#include "table/cell.hpp"

namespace brae {

namespace {

constexpr int kSmallestPositionalExponent = -4;
constexpr int kLargestPositionalExponent = 15;

std::string fraction_text(double d) {
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Shortest round-trip digits, in scientific form: [-]d[.ddd]e[+-]xx.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), d, std::chars_format::scientific);
  std::string scientific(buffer, result.ptr);
  bool negative = scientific.front() == '-';
  if (negative) scientific.erase(0, 1);
  std::size_t e = scientific.find('e');
  int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }

  // Built by appending: GCC 12 at -O3 warns falsely on chains of string "+".
  std::string out;
  if (negative) out.push_back('-');
  if (exponent < kSmallestPositionalExponent || exponent > kLargestPositionalExponent) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1, std::string::npos);
    }
    out.append(exponent < 0 ? "e-" : "e+");
    int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out.append(std::to_string(magnitude));
    return out;
  }
  if (exponent < 0) {
    out.append("0.");
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits);
    return out;
  }
  auto whole_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole_digits) {
    out.append(digits);
    out.append(whole_digits - digits.size(), '0');
    out.append(".0");
  } else {
    out.append(digits, 0, whole_digits);
    out.push_back('.');
    out.append(digits, whole_digits, std::string::npos);
  }
  return out;
}

}  // namespace

std::string plain_text(const Cell& cell) {
  switch (cell.kind()) {
    case Kind::Empty:
      return "nan";
    case Kind::Int:
      return std::to_string(cell.as_int());
    case Kind::Float:
      return fraction_text(cell.as_double());
    case Kind::Text:
      return std::string(cell.as_text());
  }
  return {};
}

}  // namespace brae
