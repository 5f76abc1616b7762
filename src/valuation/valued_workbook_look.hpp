// How the valued workbook shows in a spreadsheet program: every sheet's header
// row set apart, each column's numbers in the format of what they are, and the
// file's description naming the inputs the values come from. Display only: the
// cells keep their values, and no widths, filters or frozen panes are set.
#pragma once

#include <string_view>

#include "valuation/run_state.hpp"
#include "xlsx/writer.hpp"

namespace brae::valuation {

//! How the numbers of a column of a valued sheet show: money with thousands
//! separators and two decimals, factors and shares with up to four decimals,
//! years and counts as whole numbers; any other column as General.
xlsx::NumberFormat column_format(std::string_view sheet, std::string_view column);

//! The look of one sheet of the valued workbook.
xlsx::SheetLook valued_sheet_look(std::string_view sheet, const Table& valued);

//! The writer's options for the valued workbook made from `inventory` with the
//! reference inputs and catalogues of the run, but for the sheets' looks.
xlsx::WriteOptions valued_file_options(const reference::InputFile& inventory,
                                       const ReferenceInputs& inputs,
                                       const reference::CatalogueIdentity& catalogues);

//! The same with the look of every sheet of `valued`.
xlsx::WriteOptions valued_workbook_options(const Workbook& valued,
                                           const reference::InputFile& inventory,
                                           const ReferenceInputs& inputs,
                                           const reference::CatalogueIdentity& catalogues);

}  // namespace brae::valuation
