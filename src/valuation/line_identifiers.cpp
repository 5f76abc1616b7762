#include "valuation/line_identifiers.hpp"

#include <algorithm>
#include <string>

#include "table/error.hpp"

namespace brae::valuation {
namespace {

constexpr std::string_view kIUL = "IUL";
constexpr std::size_t kDigits = 4;

bool only_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A text of digits is its number: leading zeros go, then the usual padding.
// Done on the digits themselves so that identifiers longer than any machine
// number keep every digit.
std::string pad_digits(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  std::string number(first == std::string_view::npos ? "0" : digits.substr(first));
  if (number.size() < kDigits) number.insert(0, kDigits - number.size(), '0');
  return number;
}

}  // namespace

Column four_digit_IUL(const Table& table, std::string_view where, bool labels_are_rows) {
  const Column& ids = table[kIUL];
  Column result;
  result.reserve(ids.size());
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const Cell& id = ids[row];
    if (id.empty()) {
      result.emplace_back(pad_digits("0"));
    } else if (id.is_number()) {
      result.push_back(four_digit(id));
    } else if (only_digits(id.as_text())) {
      result.emplace_back(pad_digits(id.as_text()));
    } else {
      const std::string at_row =
          labels_are_rows ? ", fila " + std::to_string(table.labels()[row] + 2) : "";
      throw Error(std::string(where) + " tiene en la columna \"IUL\"" + at_row + " el texto \"" +
                  std::string(id.as_text()) +
                  "\", que no es un identificador de línea (debe tener solo dígitos)");
    }
  }
  return result;
}

}  // namespace brae::valuation
