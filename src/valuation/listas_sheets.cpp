// Listas sheets of the substation rules and four-digit substation identifiers.
#include "valuation/listas_sheets.hpp"

#include "table/error.hpp"

namespace brae::valuation {

namespace {

constexpr std::size_t kFourDigits = 4;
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

bool is_digit_text(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

Cell four_digit_IUS(const Cell& ius) {
  if (ius.is_number()) return four_digit(ius);
  if (!ius.is_text() || !is_digit_text(ius.as_text())) return Cell();
  // Read the digits as their number without going through a double, so that a
  // long identifier keeps every digit.
  std::string_view digits = ius.as_text();
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
  std::string padded(digits.size() < kFourDigits ? kFourDigits - digits.size() : 0, '0');
  padded += digits;
  return Cell(padded);
}

Column listas_four_digit_IUS(const Workbook& listas, std::string_view sheet, const Table& table) {
  const Column& ius = table["IUS"];
  Column result(ius.size());
  for (std::size_t row = 0; row < ius.size(); ++row) {
    result[row] = four_digit_IUS(ius[row]);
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
