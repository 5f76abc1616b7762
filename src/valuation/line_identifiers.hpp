// Line identifiers ("IUL") are matched in their four-digit form: an empty
// identifier counts as line 0, a text of digits as its number, and the whole
// part is written with zeros on the left to four characters (7 and 7.0 give
// "0007"; five or more digits are not cut).
#pragma once

#include <string_view>

#include "table/table.hpp"

namespace brae::valuation {

//! The four-digit form of every "IUL" of the table, as texts. A text other than
//! digits is an Error naming `where` (the sheet, or the workbook and sheet), the
//! column and, when the table's labels are still the rows as read, the
//! spreadsheet row.
Column four_digit_IUL(const Table& table, std::string_view where, bool labels_are_rows);

}  // namespace brae::valuation
