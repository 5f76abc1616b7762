// A sheet's look applied to its table: what the worksheet XML carries beyond
// the values. Made once per sheet before the XML is generated, so that the
// generation only copies a column's style into each of its cells.
#pragma once

#include <string>
#include <vector>

#include "table/table.hpp"
#include "xlsx/style_sheet.hpp"
#include "xlsx/workbook_look.hpp"

namespace brae::xlsx {

struct WorksheetLook {
  //! By written column (the row-label column first when labels are written).
  std::vector<CellStyle> name_styles;
  std::vector<CellStyle> value_styles;
  //! Names written as numbers: the names whose header cell was a number and
  //! that read back as the same name.
  std::vector<bool> names_as_numbers;
  //! The worksheet's <sheetViews> and <cols> elements; empty for a plain sheet.
  std::string views_and_columns;
};

//! The plain look when `look` is null and `header_look` false.
WorksheetLook resolve_look(const Table& table, const SheetLook* look, bool header_look,
                           bool row_labels);

//! True for a name that a number cell holding it reads back as ("2017",
//! "12.5"), false for any other ("007", "Año1").
bool reads_back_as_number(std::string_view name);

}  // namespace brae::xlsx
