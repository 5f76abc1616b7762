// Access to the sheets of the Listas workbook that the substation rules read,
// and the four-digit form of their substation identifiers ("IUS").
//
// The Listas workbook is the operator's list of transformers, control houses
// and bays in operation of the base inventory. It is shared by every run and is
// never changed here: each function reads it and returns new cells or columns.
// Its sheets reach these functions as they were read, so their labels name the
// worksheet rows in errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/error_place.hpp"
#include "table/workbook.hpp"

namespace brae::valuation {

//! The place of an error in a sheet of the Listas workbook: `el libro Listas
//! ("<file>"), hoja "<sheet>"`.
ErrorPlace listas_place(const Workbook& listas, std::string_view sheet);

//! The named sheet of the Listas workbook, which must carry the given columns;
//! a missing sheet or column is an Error naming the workbook, sheet and column.
const Table& listas_sheet(const Workbook& listas, std::string_view sheet,
                          const std::vector<std::string>& columns);
//! The same with the columns the Listas schema lists for the sheet.
const Table& listas_sheet(const Workbook& listas, std::string_view sheet);

//! The options of a join of a Listas sheet onto an inventory sheet: its name
//! ("el cruce con las casas de control") and both workbooks, for its errors.
JoinOptions listas_join(std::string name, const Workbook& listas, std::string_view inventory_file);

//! Refuses a text in a column of a Listas sheet that must hold numbers, naming
//! the workbook, sheet, column, row and value, and the reason ("no es un año").
void refuse_listas_texts(const Workbook& listas, std::string_view sheet, const Table& table,
                         std::string_view column, std::string_view reason);

//! The "IUS" column of a Listas sheet in four-digit form. An empty cell or a text
//! other than digits is an Error naming the workbook, sheet, column and row.
Column listas_four_digit_IUS(const Workbook& listas, std::string_view sheet, const Table& table);

}  // namespace brae::valuation
