// The one style table every written workbook carries (xl/styles.xml): a few
// cell styles, shared by every cell that takes one, whatever the file uses.
// A cell names its style by index; the plain style is index 0 and is left
// unnamed in the worksheet XML.
#pragma once

#include <cstdint>
#include <string>

#include "xlsx/workbook_look.hpp"

namespace brae::xlsx {

//! The cell styles, in their order in the style table (the value is the index).
enum class CellStyle : std::uint8_t {
  Plain,               //!< General, no font or border of its own
  Header,              //!< bold on a light fill, a bottom border, wrapped, centred
  RowNames,            //!< bold on a light fill, a right border, centred
  TwoDecimalsGrouped,  //!< #,##0.00
  UpToFourDecimals,    //!< 0.0###
  Whole,               //!< 0
};

//! The style of a value shown in `format`.
CellStyle value_style(NumberFormat format) noexcept;

//! The style table's XML.
std::string style_sheet_xml();

}  // namespace brae::xlsx
