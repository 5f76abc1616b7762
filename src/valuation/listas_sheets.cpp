// Listas sheets of the substation rules and four-digit substation identifiers.
#include "valuation/listas_sheets.hpp"

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"

namespace brae::valuation {

using namespace reference::names;

ErrorPlace listas_place(const Workbook& listas, std::string_view sheet) {
  return ErrorPlace().workbook("Listas", listas.file_name()).sheet(sheet);
}

JoinOptions listas_join(std::string name, const Workbook& listas, std::string_view inventory_file) {
  return {.name = std::move(name),
          .left_workbook = {"", std::string(inventory_file)},
          .right_workbook = {"Listas", listas.file_name()}};
}

// The table returned is the workbook's own, not a copy, so it must not outlive `listas`. Columns
// are tried in the given order and the first one missing is thrown, whereas check_workbook gathers
// them all.
const Table& listas_sheet(const Workbook& listas, std::string_view sheet,
                          const std::vector<std::string>& columns) {
  if (!listas.has(sheet)) {
    throw listas_place(listas, sheet)
        .missing_sheet("valorar la hoja \"" + std::string(kHojaUCSE) + "\"");
  }
  const Table& table = listas.sheet(sheet);
  for (const std::string& column : columns) {
    if (!table.has(column)) throw listas_place(listas, sheet).missing_column(column);
  }
  return table;
}

// If the schema lists no column for the sheet, only its presence is checked.
const Table& listas_sheet(const Workbook& listas, std::string_view sheet) {
  return listas_sheet(listas, sheet,
                      reference::columns_of_sheet(reference::listas_schema(), sheet));
}

// Empty cells and numbers pass, so a caller that cannot accept an empty cell has to test for it
// separately. Only the first text is reported.
void refuse_listas_texts(const Workbook& listas, std::string_view sheet, const Table& table,
                         std::string_view column, std::string_view reason) {
  const Column& values = table[column];
  for (std::size_t row = 0; row < values.size(); ++row) {
    if (!values[row].is_text()) continue;
    throw listas_place(listas, sheet)
        .column(column)
        .row(table, row)
        .value(values[row])
        .error(reason);
  }
}

Column listas_four_digit_IUS(const Workbook& listas, std::string_view sheet, const Table& table) {
  const Column& ius = table[kIUS];
  Column result(ius.size());
  for (std::size_t row = 0; row < ius.size(); ++row) {
    result[row] = four_digit_identifier(ius[row]);
    // An empty result means the identifier could not be used; the original cell then tells whether
    // it was absent or unreadable, which decides the message.
    if (!result[row].empty()) continue;
    ErrorPlace place = listas_place(listas, sheet).column(kIUS).row(table, row);
    if (ius[row].empty()) throw place.error("falta el identificador de subestación");
    throw place.value(ius[row]).error("no es un identificador de subestación (un número)");
  }
  return result;
}

}  // namespace brae::valuation
