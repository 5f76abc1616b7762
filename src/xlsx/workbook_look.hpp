// How a written workbook shows in a spreadsheet program, beyond its values:
// the number format of each column, the header row and a column of row names
// set apart, frozen panes, column widths fitted to their contents, and the
// file's title and description. Display only: no look changes a stored value,
// and a workbook written without one is plain (General cells, no properties).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brae::xlsx {

//! How the numbers of a column show. Each is one cell style shared by the file.
enum class NumberFormat : std::uint8_t {
  General,             //!< as the spreadsheet program shows any number
  TwoDecimalsGrouped,  //!< thousands separators and two decimals: 1,234,567.89
  UpToFourDecimals,    //!< one to four decimals: 1.0, 0.25, 0.1235
  Whole,               //!< rounded to a whole number, no separators: 2018
};

struct ColumnLook {
  NumberFormat format = NumberFormat::General;
  //! The column's cells in the header's look: a column that names the rows.
  bool row_names = false;
};

struct SheetLook {
  //! By column of the table; columns beyond the list are plain.
  std::vector<ColumnLook> columns;
  //! Rows at the top and written columns at the left kept in view on scrolling.
  std::uint32_t frozen_rows = 0;
  std::uint32_t frozen_columns = 0;
  //! Each column as wide as its widest value or name as shown; otherwise the
  //! program's default width.
  bool fit_widths = false;
};

//! The file's title and description, with the program's name and version as
//! its application. No time stamp is written.
struct DocumentProperties {
  std::string title;
  std::string description;
};

}  // namespace brae::xlsx
