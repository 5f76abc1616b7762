// How the summary workbook shows in a spreadsheet program: laid out for
// reading. The header row and the "Categoria" column stay in view while
// scrolling; the categories are in the header's look; every value shows with
// thousands separators and two decimals; the columns are as wide as their
// widest value. The description names the valued workbook summed.
#include "reference/parameters.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

constexpr const char* kTitle = "Resumen de valoraciones";

xlsx::SheetLook summary_sheet_look(const Table& table) {
  xlsx::SheetLook look;
  look.frozen_rows = 1;
  look.frozen_columns = 1;
  look.fit_widths = true;
  for (const std::string& column : table.columns()) {
    xlsx::ColumnLook& column_look = look.columns.emplace_back();
    if (column == kCategoria) {
      column_look.row_names = true;
      continue;
    }
    column_look.format = xlsx::NumberFormat::TwoDecimalsGrouped;
  }
  return look;
}

}  // namespace

xlsx::WriteOptions summary_workbook_options(const Workbook& workbook,
                                            const reference::InputFile& valued) {
  xlsx::WriteOptions options;
  options.header_look = true;
  for (std::size_t s = 0; s < workbook.size(); ++s)
    options.sheets.push_back(summary_sheet_look(workbook.at(s)));
  options.properties =
      xlsx::DocumentProperties{kTitle, "Inventario valorado: " + reference::describe(valued)};
  return options;
}

}  // namespace brae::summary
