// Reading one worksheet part into a Table by the reading rules: sheet row 1 is
// the header, later rows are table rows; cells take their cached values;
// empty, error and missing-marker cells are empty; trailing empty rows and
// columns are dropped; a column of numbers with an empty cell or a fraction
// holds fractions. Booleans are read as the texts "True" and "False", date and
// time cells as the texts of excel_dates.hpp. The sheet's cells and texts are
// counted in the workbook's ReadBudget before they are allocated.
#pragma once

#include <string>
#include <vector>

#include "table/table.hpp"
#include "xlsx/cell_styles.hpp"
#include "xlsx/read_budget.hpp"
#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

//! What every sheet of one workbook read shares. The referenced objects belong
//! to the caller and must remain live while read_sheet runs.
struct SheetSources {
  const std::vector<Cell>& shared_strings;
  const DateStyles& date_styles;
  bool date1904;
  ReadBudget& budget;
};

Table read_sheet(ZipPackage& package, const std::string& sheet, const std::string& part,
                 const SheetSources& sources);

//! Column names from header texts: an empty one becomes "Unnamed: <position>",
//! a repeated one "<name>.1", "<name>.2"... (never a name already taken).
std::vector<std::string> unique_column_names(std::vector<std::string> names);

//! "A1"-style reference of a cell (column and row counted from 1).
std::string cell_reference(std::uint32_t column, std::uint32_t row);

}  // namespace brae::xlsx
