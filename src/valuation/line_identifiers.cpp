// Four-digit line identifiers; see line_identifiers.hpp.
#include "valuation/line_identifiers.hpp"

#include "reference/names.hpp"
#include "table/error_place.hpp"

namespace brae::valuation {

using namespace reference::names;

// The result has one text per row in the table's order, so a caller can set it back as the column.
// The first unreadable identifier ends the work.
Column four_digit_IUL(const Table& table, RowNames rows) {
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
      // An empty form is how four_digit_identifier reports a text it cannot read.
      result.push_back(std::move(form));
    } else {
      ErrorPlace place = ErrorPlace().sheet(table.name()).column(kIUL);
      if (rows == RowNames::WorksheetRows) {
        place.row(table, row);
      } else if (table.has(kIUAAjustado)) {
        // Without kIUAAjustado the error still names sheet, column and value, but no row.
        place.asset(table.at(row, kIUAAjustado));
      }
      throw place.value(id).error("no es un identificador de línea (debe tener solo dígitos)");
    }
  }
  return result;
}

}  // namespace brae::valuation
