#include "valuation/line_identifiers.hpp"

#include <string>

#include "reference/names.hpp"
#include "table/error.hpp"

namespace brae::valuation {

using namespace reference::names;
Column four_digit_IUL(const Table& table, std::string_view where, bool labels_are_rows) {
  const Column& ids = table[kIUL];
  Column result;
  result.reserve(ids.size());
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const Cell& id = ids[row];
    if (id.empty()) {
      result.push_back(four_digit(Cell(0)));  // an empty identifier is line 0
    } else if (id.is_number()) {
      result.push_back(four_digit(id));
    } else if (Cell form = four_digit_identifier(id); !form.empty()) {
      result.push_back(std::move(form));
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
