// How many characters a spreadsheet program shows for a cell, and the column
// widths that fit them: enough to size a small sheet's columns to their widest
// value without knowing the font. Widths are in the format's unit, the width of
// one digit.
#pragma once

#include <cstddef>
#include <vector>

#include "table/table.hpp"
#include "xlsx/workbook_look.hpp"

namespace brae::xlsx {

//! Characters shown for the cell in the format (an empty cell shows none).
std::size_t shown_characters(const Cell& cell, NumberFormat format);

//! The width of each table column: its name and each value as shown, plus a
//! margin; never narrower than the default column.
std::vector<double> fitted_widths(const Table& table, const SheetLook& look);

}  // namespace brae::xlsx
