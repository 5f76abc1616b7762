// The BRAFO cross-reference: each BRAFO row of a UC sheet is looked up by its
// asset identifier in the BRA0 sheet of the same name, and, when the BRA0 lacks
// it, among the INVA and INVTR rows of the same sheet; the row found gives the
// entry year and the sheet's technical columns. An empty identifier matches
// nothing.
#pragma once

#include <string_view>

#include "table/workbook.hpp"

namespace brae::valuation {

//! Returns the inventory rows, then the BRAFO rows found in the BRA0, then the
//! others, with "Año entrada operación BRAFO" and (formato4 to formato10) the
//! markers "_cruce_BRA0" and "_cruce_BRAE" appended. Neither input is changed;
//! the result's labels carry no meaning. `inventory_file` names the inventory in
//! the error of a lookup whose matches would not fit a sheet.
Table get_BRAFO_data(const Table& df, const Workbook& bra0_dfs, std::string_view sheet,
                     std::string_view inventory_file = {});
//! The same, from a sheet table the caller gives up: its INVA and INVTR rows
//! are moved into the result rather than copied.
Table get_BRAFO_data(Table&& df, const Workbook& bra0_dfs, std::string_view sheet,
                     std::string_view inventory_file = {});

}  // namespace brae::valuation
