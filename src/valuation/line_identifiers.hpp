// Line identifiers ("IUL") are matched in their four-digit form: an empty
// identifier counts as line 0, a text of digits as its number, and the whole
// part is written with zeros on the left to four characters (7 and 7.0 give
// "0007"; five or more digits are not cut).
#pragma once

#include "table/table.hpp"

namespace brae::valuation {

//! How an error names the row of a table: by the worksheet row of its label
//! (rows as read, perhaps filtered), or by its asset ("IUA ajustado") once
//! joins have reordered them.
enum class RowNames { WorksheetRows, Assets };

//! The four-digit form of every "IUL" of the table, as texts. A text other than
//! digits is an Error naming the table's sheet, the column, the row and the
//! value.
Column four_digit_IUL(const Table& table, RowNames rows);

}  // namespace brae::valuation
