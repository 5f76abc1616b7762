// Numeric cleaning of the columns a sheet rule computes with, and the text
// forms in which identifiers are matched.
//
// Cleaning never fails: a cell that does not read as a number becomes 0 and is
// counted in one warning line per column. A cleaned column follows the
// workbook's rule for numbers: when any of its cells was empty or a fraction,
// every number in it is a fraction.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "reference/names.hpp"
#include "valuation/cleaning.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

//! The catalogue's installed value, written with "." between thousands and ","
//! before decimals, cleaned into a number.

//! "12.345.678,9" -> "12345678.9"; a point is always a thousands separator here.
Cell installed_value_as_point_decimal(const Cell& cell) {
  if (cell.empty()) return cell;
  std::string text;
  for (char c : plain_text(cell)) {
    if (c == '.') continue;
    text.push_back(c == ',' ? '.' : c);
  }
  return Cell(text);
}

//! The digits of a whole value held as a fraction (1234.0 -> "1234").
std::string whole_digits(double value) {
  if (value == 0.0) return "0";  // also -0.0
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

bool is_whole_fraction(const Cell& cell) {
  return cell.is_float() && std::isfinite(cell.as_double()) &&
         std::trunc(cell.as_double()) == cell.as_double();
}

Column cleaned_column(const Column& column, bool installed_value) {
  if (!installed_value) return numeric(column);
  Column point_decimal = column;
  for (Cell& cell : point_decimal)
    cell = installed_value_as_point_decimal(cell);
  return numeric(point_decimal);
}

}  // namespace

Table& clean_cols(Table& table, const std::vector<std::string>& columns, std::string_view sheet,
                  std::ostream& out) {
  for (const std::string& name : columns) {
    if (!table.has(name)) continue;
    Column column = cleaned_column(table[name], name == kValorInstalado);

    std::size_t not_numeric = 0;
    bool holds_fractions = false;
    for (const Cell& cell : column) {
      not_numeric += cell.empty();
      holds_fractions = holds_fractions || cell.is_float();
    }
    if (not_numeric > 0 || holds_fractions) {
      for (Cell& cell : column) {
        cell = cell.empty() ? Cell(0.0) : Cell(cell.as_double());
      }
    }
    table.set(name, std::move(column));
    if (not_numeric > 0) {
      out << "Advertencia: " << not_numeric << " valores no numéricos encontrados en la columna "
          << name << ", de la hoja " << sheet << "." << std::endl;
    }
  }
  return table;
}

Cell identifier_text(const Cell& cell) {
  if (cell.is_int()) return Cell(std::to_string(cell.as_int()));
  if (is_whole_fraction(cell)) return Cell(whole_digits(cell.as_double()));
  return Cell(plain_text(cell));
}

Column identifier_text(const Column& column) {
  return each_cell(column, [](const Cell& cell) { return identifier_text(cell); });
}

Cell convert_value(const Cell& cell) {
  if (cell.empty()) return Cell("0");
  if (is_whole_fraction(cell)) return Cell(whole_digits(cell.as_double()));
  if (cell.is_int()) return Cell(std::to_string(cell.as_int()));
  return Cell(plain_text(cell));
}

Column convert_value(const Column& column) {
  return each_cell(column, [](const Cell& cell) { return convert_value(cell); });
}

}  // namespace brae::valuation
