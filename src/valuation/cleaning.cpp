// Numeric cleaning of the columns a sheet rule computes with, and the text
// forms in which identifiers are matched.
//
// Cleaning never fails: a cell that does not read as a number becomes 0 and is
// counted in one warning line per column. A cleaned column follows the
// workbook's rule for numbers: when any of its cells was empty or a fraction,
// every number in it is a fraction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "reference/names.hpp"
#include "table/parallel.hpp"
#include "valuation/cleaning.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

//! The catalogue's installed value, written with "." between thousands and ","
//! before decimals, cleaned into a number.

//! "12.345.678,9" -> "12345678.9"; a point is always a thousands separator here.
//! A whole number's digits have neither mark: it stays as it is.
Cell installed_value_as_point_decimal(const Cell& cell) {
  if (cell.empty() || cell.is_int()) return cell;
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

//! Texts whose reading an installed-value column remembers: the catalogue's
//! values, repeated on many rows, are read once each.
constexpr std::size_t kRememberedTexts = 4096;

Column cleaned_column(const Column& column, bool installed_value) {
  if (!installed_value) return numeric(column);
  Column cleaned;
  cleaned.reserve(column.size());
  std::unordered_map<std::string_view, Cell> read;  // views of the column's own texts
  for (const Cell& cell : column) {
    if (!cell.is_text()) {
      cleaned.push_back(numeric(installed_value_as_point_decimal(cell)));
      continue;
    }
    if (const auto found = read.find(cell.as_text()); found != read.end()) {
      cleaned.push_back(found->second);
      continue;
    }
    Cell value = numeric(installed_value_as_point_decimal(cell));
    if (read.size() < kRememberedTexts) read.emplace(cell.as_text(), value);
    cleaned.push_back(std::move(value));
  }
  return cleaned;
}

struct Cleaned {
  Column column;
  std::size_t not_numeric = 0;
};

Cleaned cleaned(const Column& column, bool installed_value) {
  Cleaned out{cleaned_column(column, installed_value)};
  bool holds_fractions = false;
  for (const Cell& cell : out.column) {
    out.not_numeric += cell.empty();
    holds_fractions = holds_fractions || cell.is_float();
  }
  if (out.not_numeric > 0 || holds_fractions) {
    for (Cell& cell : out.column) {
      cell = cell.empty() ? Cell(0.0) : Cell(cell.as_double());
    }
  }
  return out;
}

}  // namespace

Table& clean_cols(Table& table, const std::vector<std::string>& columns, std::string_view sheet,
                  std::ostream& out) {
  std::vector<std::string> present;
  for (const std::string& name : columns) {
    if (table.has(name)) present.push_back(name);
  }
  // Distinct columns are cleaned at once, long ones on several threads; a
  // column listed again is cleaned again from its cleaned cells, in order.
  std::vector<std::string> distinct = present;
  std::sort(distinct.begin(), distinct.end());
  const bool repeated = std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end();
  std::vector<Cleaned> results(present.size());
  const auto clean = [&](std::size_t i) {
    results[i] = cleaned(table[present[i]], present[i] == kValorInstalado);
  };
  if (!repeated) {
    detail::parallel_tasks(present.size(), table.rows() * present.size() >= detail::kParallelGrain,
                           clean);
  }
  for (std::size_t i = 0; i < present.size(); ++i) {
    if (repeated) clean(i);
    table.set(present[i], std::move(results[i].column));
    if (results[i].not_numeric > 0) {
      out << "Advertencia: " << results[i].not_numeric
          << " valores no numéricos encontrados en la columna " << present[i] << ", de la hoja "
          << sheet << "." << std::endl;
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
