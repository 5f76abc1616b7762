// Frozen panes and column widths become the <sheetViews> and <cols> elements
// that precede <sheetData>; the columns' styles are listed per written column.
#include "xlsx/worksheet_look.hpp"

#include <charconv>

#include "xlsx/cell_text.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/shown_width.hpp"

namespace brae::xlsx {
namespace {

// Turns a SheetLook into a style for each written column and the XML that goes before the cells.
// resolve_look is the entry; it fills lists indexed by written column, so with row labels each
// table column moves one place to the right, and joins the results of frozen_panes and
// column_widths. frozen_panes puts the selection on the first scrolling cell, just past the split:
// with 1 row and 2 columns frozen, that is column 3, row 2, in the pane bottomRight.
std::string frozen_panes(std::uint32_t rows, std::uint32_t columns) {
  if (rows == 0 && columns == 0) return {};
  const std::string top_left = cell_reference(columns + 1, rows + 1);
  const char* pane = rows > 0 && columns > 0 ? "bottomRight" : rows > 0 ? "bottomLeft" : "topRight";
  std::string xml = "<sheetViews><sheetView workbookViewId=\"0\"><pane";
  if (columns > 0) xml += " xSplit=\"" + std::to_string(columns) + "\"";
  if (rows > 0) xml += " ySplit=\"" + std::to_string(rows) + "\"";
  xml += " topLeftCell=\"" + top_left + "\" activePane=\"" + pane + "\" state=\"frozen\"/>";
  xml += "<selection pane=\"" + std::string(pane) + "\" activeCell=\"" + top_left + "\" sqref=\"" +
         top_left + "\"/></sheetView></sheetViews>";
  return xml;
}

std::string column_widths(const std::vector<double>& widths, std::size_t first_column) {
  if (widths.empty()) return {};
  std::string xml = "<cols>";
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // Columns count from 1 in the XML: with labels first_column is 1, so the first width goes to
    // column 2.
    const std::string number = std::to_string(first_column + c + 1);
    char width[32];
    // to_chars writes a decimal point whatever the locale, as the XML needs.
    const auto end = std::to_chars(width, width + sizeof width, widths[c]).ptr;
    xml += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" + std::string(width, end) +
           "\" customWidth=\"1\"/>";
  }
  xml += "</cols>";
  return xml;
}

}  // namespace

// True only if printing the parsed number gives the same characters, so a name stored as a number
// loses nothing of its spelling.
bool reads_back_as_number(std::string_view name) {
  const std::optional<Cell> number = parse_number(name);
  return number && plain_text(*number) == name;
}

WorksheetLook resolve_look(const Table& table, const SheetLook* look, bool header_look,
                           bool row_labels) {
  const std::size_t offset = row_labels ? 1 : 0;
  const std::size_t written = table.width() + offset;
  WorksheetLook out;
  out.name_styles.assign(written, header_look ? CellStyle::Header : CellStyle::Plain);
  out.value_styles.assign(written, CellStyle::Plain);
  out.names_as_numbers.assign(written, false);
  for (std::size_t c = 0; c < table.width(); ++c) {
    out.names_as_numbers[c + offset] =
        table.name_is_number(c) && reads_back_as_number(table.columns()[c]);
  }
  // Without a look, the name styles and number flags set above still hold.
  if (look == nullptr) return out;
  for (std::size_t c = 0; c < table.width() && c < look->columns.size(); ++c) {
    const ColumnLook& column = look->columns[c];
    out.value_styles[c + offset] =
        column.row_names ? CellStyle::RowNames : value_style(column.format);
  }
  out.views_and_columns = frozen_panes(look->frozen_rows, look->frozen_columns);
  if (look->fit_widths) out.views_and_columns += column_widths(fitted_widths(table, *look), offset);
  return out;
}

}  // namespace brae::xlsx
