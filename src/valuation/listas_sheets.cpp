// Listas sheets of the substation rules and four-digit substation identifiers.
#include "valuation/listas_sheets.hpp"

#include "reference/names.hpp"
#include "table/error.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// The first table row is row 2 of the sheet: row 1 holds the column names.
constexpr std::size_t kFirstDataRow = 2;

}  // namespace

std::string listas_place(const Workbook& listas, std::string_view sheet) {
  std::string place = "el libro Listas";
  if (!listas.file_name().empty()) place += " (\"" + listas.file_name() + "\")";
  place += ", hoja \"" + std::string(sheet) + "\"";
  return place;
}

const Table& listas_sheet(const Workbook& listas, std::string_view sheet,
                          std::initializer_list<std::string_view> columns) {
  if (!listas.has(sheet)) {
    std::string message = "El libro Listas";
    if (!listas.file_name().empty()) message += " (\"" + listas.file_name() + "\")";
    throw Error(message + " no tiene la hoja \"" + std::string(sheet) +
                "\", que se necesita para valorar la hoja \"formato6_UC_SE\".");
  }
  const Table& table = listas.sheet(sheet);
  for (std::string_view column : columns) {
    if (!table.has(column)) {
      std::string message = listas_place(listas, sheet);
      message[0] = 'E';
      throw Error(message + ", no tiene la columna \"" + std::string(column) + "\".");
    }
  }
  return table;
}

Column listas_four_digit_IUS(const Workbook& listas, std::string_view sheet, const Table& table) {
  const Column& ius = table[kIUS];
  Column result(ius.size());
  for (std::size_t row = 0; row < ius.size(); ++row) {
    result[row] = four_digit_identifier(ius[row]);
    if (!result[row].empty()) continue;
    std::string message = listas_place(listas, sheet);
    message[0] = 'E';
    message += ", columna \"IUS\", fila " + std::to_string(row + kFirstDataRow);
    if (ius[row].empty()) throw Error(message + ": el identificador de subestación está vacío.");
    throw Error(message + ": el identificador de subestación \"" + plain_text(ius[row]) +
                "\" no es un número.");
  }
  return result;
}

}  // namespace brae::valuation
