// The frame shared by the five simple UC sheets (compensations, line equipment,
// substation equipment, distribution transformers and distribution networks):
// cross-reference the BRAFO rows, join the catalogue, clean, add the factor and
// level columns, set "NT", value every row by the sheet's formula, and value
// the BRAFO rows by their residual value. The rows given are not changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valuation/run_state.hpp"

namespace brae::valuation {

struct SimpleRule {
  std::string_view sheet;
  //! The sheet name given to the catalogue lookup, when it is given one.
  std::optional<std::string_view> catalogue_sheet;
  //! Columns cleaned, in this order.
  std::vector<std::string> cleaned;
  Table& (*check)(Table&);
  //! "ValorReconocido" of every row, from the cleaned sheet.
  Column (*value)(const Table&);
  //! Operands used as read (not cleaned) on every row, and on BRAFO rows only.
  std::vector<std::string> read_as_is;
  std::vector<std::string> read_as_is_brafo;
};

Table value_simple_sheet(const Table& rows, RunState& state, const SimpleRule& rule);

//! Refuses a text in the given columns of the rows as read (on BRAFO rows only
//! for `brafo_columns`), naming the sheet, column, file row and value. Checked
//! before the rows are reordered, so the row named is the spreadsheet's.
//! Columns the sheet lacks are left to the step that reads them.
void refuse_texts_as_read(const Table& rows, const std::vector<std::string>& columns,
                          const std::vector<std::string>& brafo_columns);

}  // namespace brae::valuation
