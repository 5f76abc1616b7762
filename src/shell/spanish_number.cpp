#include "shell/spanish_number.hpp"

#include <cmath>
#include <cstdio>

namespace brae::shell {
namespace {

std::string with_thousands(std::string digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string spanish_number(double value, int decimals) {
  if (!std::isfinite(value)) return "no finito";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string text(buffer);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string out = with_thousands(std::move(whole));
  if (point != std::string::npos) out += "," + text.substr(point + 1);
  // A value that rounds to zero is shown without a sign.
  const bool zero = out.find_first_not_of("0.,") == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + out;
}

std::string spanish_count(std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  return (value < 0 ? "-" : "") + with_thousands(std::to_string(magnitude));
}

}  // namespace brae::shell
