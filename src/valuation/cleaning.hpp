// Numeric cleaning of inventory columns and the text forms in which
// identifiers are matched.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace brae::valuation {

//! Cleans the listed columns in place, in order, and returns the same table:
//! absent columns are skipped; "ValorInstalado" is read as written with "." for
//! thousands and "," for decimals; every column then takes its numeric reading,
//! cells left empty become 0, and when there were any the line
//! "Advertencia: <n> valores no numéricos encontrados en la columna <col>, de la
//! hoja <sheet>." is printed to `out`.
Table& clean_cols(Table& table, const std::vector<std::string>& columns, std::string_view sheet,
                  std::ostream& out);

//! Identifier text: a number whose value is whole gives its digits (no ".0");
//! any other cell its plain text (an empty cell gives "nan").
Cell identifier_text(const Cell& cell);
Column identifier_text(const Column& column);

//! The text form that matches transformer bays and cells to transformers: an
//! empty cell "0"; a whole value its digits; anything else its plain text.
Cell convert_value(const Cell& cell);
Column convert_value(const Column& column);

}  // namespace brae::valuation
