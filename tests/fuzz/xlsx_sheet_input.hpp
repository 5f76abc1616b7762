// The worksheet XML alone under fuzzing: the bytes become the one sheet of a
// fixed, valid package (with shared strings and a date style, so that cell
// types "s" and styled numbers reach their paths) and go through the reader.
// The scanner and the sheet reader must read them or refuse the file, and read
// them alike whether the sheet is scanned in one piece or in row chunks on
// several threads (the same tables, or the same message).
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "fuzz/stored_zip.hpp"
#include "fuzz/xlsx_reader_input.hpp"
#include "xlsx/row_chunks.hpp"

namespace brae::fuzz {

inline constexpr std::string_view kRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"r1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
inline constexpr std::string_view kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"s1\"/></sheets></workbook>";
inline constexpr std::string_view kWorkbookRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"s1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"ss\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"st\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
inline constexpr std::string_view kSharedStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" "
    "uniqueCount=\"3\"><si><t>Identificador</t></si><si><t xml:space=\"preserve\"> uno </t></si>"
    "<si><r><t>dos</t></r><r><t>tres</t></r></si></sst>";
inline constexpr std::string_view kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "</cellXfs></styleSheet>";

// The tables read (names, kinds and texts of every cell), or the error.
inline std::string read_outcome(std::string_view package) {
  try {
    const Workbook book = xlsx::read_workbook_bytes(package, std::string(kUploadName));
    check_workbook_shape(book);
    std::string out;
    for (std::size_t s = 0; s < book.size(); ++s) {
      const Table& table = book.at(s);
      out += "|" + std::to_string(table.rows());
      for (std::size_t c = 0; c < table.width(); ++c) {
        out += "|" + table.columns()[c] + (table.name_is_number(c) ? "#" : "");
        for (const Cell& cell : table.column(c))
          out += "," + std::to_string(static_cast<int>(cell.kind())) + plain_text(cell);
      }
    }
    return out;
  } catch (const Error& error) {
    expect_names_file(error, kUploadName);
    return std::string("error: ") + error.what();
  }
}

inline void read_sheet_xml(std::string_view sheet_xml) {
  const std::string package = stored_zip({{"_rels/.rels", kRelationships},
                                          {"xl/workbook.xml", kWorkbook},
                                          {"xl/_rels/workbook.xml.rels", kWorkbookRelationships},
                                          {"xl/sharedStrings.xml", kSharedStrings},
                                          {"xl/styles.xml", kStyles},
                                          {"xl/worksheets/sheet1.xml", sheet_xml}});
  std::string whole;
  {
    const xlsx::RowChunkSizes never(std::numeric_limits<std::uint64_t>::max(), 1);
    whole = read_outcome(package);
  }
  const xlsx::RowChunkSizes tiny(0, 7);
  if (read_outcome(package) != whole) {
    fault("la hoja se lee distinta en trozos de filas que de una vez", whole.substr(0, 200));
  }
}

}  // namespace brae::fuzz
