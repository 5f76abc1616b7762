// The rows of one sheet scanned in chunks on several threads read exactly as
// the sheet read in one piece: the same cells, kinds and column names, and the
// same error naming the same sheet and cell. Chunks are made tiny here, so that
// small sheets are cut at nearly every row end, and at odd places: inside a
// comment, a CDATA section or an attribute, across a long row, before rows that
// give no number or go back.
#include <gtest/gtest.h>

#include <limits>

#include "table/error.hpp"
#include "table/thread_budget.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/row_chunks.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

using test::workbook_parts;
using test::worksheet;

constexpr const char* kFile = "trozos.xlsx";

// Everything the read gave: each sheet's column names (and whether the header
// was a number), each cell's kind and text; or the error.
std::string outcome(const std::string& bytes, const ReadOptions& options) {
  try {
    const Workbook book = read_workbook_bytes(bytes, kFile, options);
    std::string out;
    for (std::size_t s = 0; s < book.size(); ++s) {
      const Table& table = book.at(s);
      out += "[" + book.sheet_names()[s] + " " + std::to_string(table.rows()) + "]";
      for (std::size_t c = 0; c < table.width(); ++c) {
        out += "\n" + table.columns()[c] + (table.name_is_number(c) ? "#" : "") + ":";
        for (const Cell& cell : table.column(c))
          out += " " + std::to_string(static_cast<int>(cell.kind())) + "=" + plain_text(cell);
      }
      out += "\n";
    }
    return out;
  } catch (const Error& e) {
    return std::string("ERROR ") + e.what();
  }
}

std::string in_one_piece(const std::string& bytes, const ReadOptions& options = {}) {
  const RowChunkSizes never(std::numeric_limits<std::uint64_t>::max(), 1);
  return outcome(bytes, options);
}

std::string row(std::uint32_t r, const std::string& cells, bool numbered = true) {
  return (numbered ? "<row r=\"" + std::to_string(r) + "\">" : std::string("<row>")) + cells +
         "</row>";
}

// A cell without a reference ("" ref) takes the column after the one before.
std::string number_cell(const std::string& ref, const std::string& value) {
  return (ref.empty() ? std::string("<c>") : "<c r=\"" + ref + "\">") + "<v>" + value + "</v></c>";
}

std::string text_cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A header and `rows` rows of a number, a shared string and an inline text.
std::string rows_of(std::uint32_t first, std::uint32_t rows) {
  std::string body;
  for (std::uint32_t r = first; r < first + rows; ++r) {
    const std::string n = std::to_string(r);
    body += row(r, number_cell("A" + n, std::to_string(r * 7 % 13)) + "<c r=\"B" + n +
                       "\" t=\"s\"><v>" + std::to_string(r % 3) + "</v></c>" +
                       text_cell("C" + n, "texto largo de la fila " + n));
  }
  return body;
}

const std::string kHeader =
    row(1, text_cell("A1", "n") + text_cell("B1", "compartida") + text_cell("C1", "texto"));
const std::string kShared =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>uno</t></si>"
    "<si><t>NA</t></si><si><t>una cadena compartida larga</t></si></sst>";
const std::string kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
    "</cellXfs></styleSheet>";

struct Case {
  bool taken_in;  // some chunks scanned ahead must be taken in (the split is not always left)
  const char* name;
  std::string sheet_data;  // the rows, inside sheetData
  const char* expect;      // a text the outcome holds, to show the case does what it says
  std::uint64_t memory_limit = kMaxWorkbookBytes;
  std::string after_sheet_data = "";  // the worksheet after </sheetData>
};

std::vector<Case> cases() {
  std::vector<Case> all;
  all.push_back({true, "rows of numbers, shared and inline strings", kHeader + rows_of(2, 120),
                 "texto largo de la fila 121"});
  all.push_back({true, "a bad number in a later chunk",
                 kHeader + rows_of(2, 90) + row(92, number_cell("A92", "uno")) + rows_of(93, 20),
                 "celda A92"});
  all.push_back({true, "two bad cells: the first is named",
                 kHeader + rows_of(2, 60) + row(62, number_cell("B62", "x")) + rows_of(63, 30) +
                     row(93, number_cell("A93", "y")),
                 "celda B62"});
  all.push_back({true, "a bad shared string index late",
                 kHeader + rows_of(2, 80) + row(82, "<c r=\"B82\" t=\"s\"><v>9</v></c>"),
                 "cadena compartida \"9\""});
  all.push_back({true, "rows longer than a chunk",
                 [] {
                   std::string body = kHeader;
                   for (std::uint32_t r = 2; r < 40; ++r) {
                     const std::string n = std::to_string(r);
                     body += row(r, number_cell("A" + n, n) +
                                        text_cell("C" + n, std::string(40 + 60 * (r % 9), 'x')));
                   }
                   return body + row(40, number_cell("A40", "z"));
                 }(),
                 "celda A40"});
  all.push_back({true, "numbers with gaps, rows without numbers, repeats and going back",
                 [] {
                   std::string body = kHeader;
                   std::uint32_t r = 2;
                   for (int i = 0; i < 40; ++i, r += 3) {
                     const std::string n = std::to_string(r);
                     body += row(r, number_cell("A" + n, n));
                     // Unnumbered rows count on from the one before.
                     if (i % 4 == 1) body += row(0, number_cell("", "0.5"), false);
                     // A row at or before one read is left out.
                     if (i % 5 == 2) body += row(r - 1, number_cell("A1", "99"));
                     if (i % 7 == 3) body += row(0, number_cell("", "98"));
                   }
                   return body;
                 }(),
                 "0.5"});
  all.push_back(
      {false, "no row numbered at all",
       [] {
         std::string body = kHeader;
         for (int i = 0; i < 50; ++i)
           body += row(0, "<c><v>" + std::to_string(i) + "</v></c><c t=\"b\"><v>1</v></c>", false);
         return body + row(0, "<c t=\"b\"><v>2x</v></c>", false);
       }(),
       "celda A52"});
  all.push_back({true, "empty rows, markers, blanks and trailing empty rows",
                 [] {
                   std::string body = kHeader + rows_of(2, 30);
                   for (std::uint32_t r = 32; r < 60; ++r) {
                     const std::string n = std::to_string(r);
                     if (r % 3 == 0) body += "<row r=\"" + n + "\"/>";
                     if (r % 3 == 1) body += row(r, text_cell("A" + n, "NA"));
                     if (r % 3 == 2)
                       body += row(r, "<c r=\"C" + n + "\" t=\"e\"><v>#DIV/0!</v></c>");
                   }
                   for (std::uint32_t r = 60; r < 90; ++r) {
                     const std::string n = std::to_string(r);
                     body += row(r, "<c r=\"A" + n + "\"/><c r=\"B" + n + "\" t=\"s\"></c>");
                   }
                   return body;
                 }(),
                 "[Hoja 58]"});
  all.push_back({true, "dates, booleans and formulas",
                 [] {
                   std::string body = kHeader;
                   for (std::uint32_t r = 2; r < 60; ++r) {
                     const std::string n = std::to_string(r);
                     body += row(r, "<c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(40000 + r) +
                                        "</v></c><c r=\"B" + n + "\" t=\"b\"><v>" +
                                        std::to_string(r % 2) + "</v></c><c r=\"C" + n +
                                        "\" t=\"str\"><f>A1</f><v>r" + n + "</v></c>");
                   }
                   return body;
                 }(),
                 "r59"});
  all.push_back({false, "row ends inside a comment, a CDATA section and an attribute",
                 [] {
                   std::string body = kHeader;
                   for (std::uint32_t r = 2; r < 50; ++r) {
                     const std::string n = std::to_string(r);
                     std::string cells = number_cell("A" + n, n);
                     if (r % 5 == 0) cells += "<!-- </row><row r=\"1\"> -->";
                     if (r % 5 == 1)
                       cells += "<c r=\"C" + n +
                                "\" t=\"inlineStr\"><is><t><![CDATA[a</row>b]]></t>"
                                "</is></c>";
                     if (r % 5 == 2) cells += "<c r=\"D" + n + "\" x=\"</row>\"><v>1</v></c>";
                     body += row(r, cells);
                   }
                   return body;
                 }(),
                 "a</row>b"});
  all.push_back({false, "rows inside a comment between rows",
                 [] {
                   std::string body = kHeader;
                   for (std::uint32_t r = 2; r < 50; ++r) {
                     const std::string n = std::to_string(r);
                     body += row(r, number_cell("A" + n, n));
                     if (r % 6 == 0) {
                       body += "<!-- " + row(r + 1, number_cell("B" + n, "999")) + " " +
                               row(r + 2, number_cell("B" + n, "998")) + " -->";
                     }
                   }
                   return body;
                 }(),
                 "[Hoja 48]"});
  all.push_back({true, "a row number past the sheet's last row",
                 kHeader + rows_of(2, 70) + row(2000000, number_cell("A1", "1")),
                 "fila con número 2000000"});
  all.push_back({true, "the part ends inside a row",
                 kHeader + rows_of(2, 70) + "<row r=\"72\"><c r=\"A72\"><v>1</v>",
                 "</sheetData> no corresponde"});
  all.push_back({true, "elements after the rows", kHeader + rows_of(2, 40), "[Hoja 40]",
                 kMaxWorkbookBytes,
                 "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"});
  all.push_back({true, "text after the root element", kHeader + rows_of(2, 40),
                 "fuera del elemento raíz", kMaxWorkbookBytes, "</worksheet>trozo<worksheet>"});
  all.push_back({false, "rows of a prefixed name",
                 [] {
                   std::string body = "<x:row r=\"1\"><x:c r=\"A1\"><x:v>5</x:v></x:c></x:row>";
                   for (std::uint32_t r = 2; r < 30; ++r) {
                     body += "<x:row r=\"" + std::to_string(r) + "\"><x:c><x:v>" +
                             std::to_string(r) + "</x:v></x:c></x:row>";
                   }
                   return body;
                 }(),
                 "[Hoja 28]"});
  // A broken file: a cell left open when the next row starts, closed after it.
  all.push_back({false, "a cell left open across a row",
                 kHeader + rows_of(2, 30) + "<row r=\"32\"><c r=\"A32\"><v>5</v><row r=\"40\"/>" +
                     "</c></row>" + rows_of(41, 30),
                 "[Hoja 69]"});
  for (const std::uint64_t limit : {18u << 10, 24u << 10, 30u << 10}) {
    all.push_back({true, "the workbook's limit met in a later chunk", kHeader + rows_of(2, 150),
                   "al llegar a la celda", limit});
  }
  return all;
}

std::string sheet_bytes(const Case& c, bool two_sheets) {
  std::string xml = worksheet(c.sheet_data);
  if (!c.after_sheet_data.empty()) {
    xml.insert(xml.size() - std::string("</worksheet>").size(), c.after_sheet_data);
  }
  std::vector<test::SheetXml> sheets = {{"Hoja", xml}};
  if (two_sheets) sheets.insert(sheets.begin(), {"Antes", worksheet(kHeader + rows_of(2, 50))});
  return test::zip_bytes(workbook_parts(sheets, kShared, kStyles));
}

TEST(RowChunks, ReadAsInOnePieceWhereverTheChunksEnd) {
  for (const Case& c : cases()) {
    for (const bool two_sheets : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (two_sheets ? ", after another sheet" : ""));
      const std::string bytes = sheet_bytes(c, two_sheets);
      ReadOptions options;
      options.memory_limit = c.memory_limit;
      const std::string whole = in_one_piece(bytes, options);
      EXPECT_NE(whole.find(c.expect), std::string::npos) << whole;
      for (const std::size_t chunk : {1u, 9u, 60u, 250u, 4096u}) {
        SCOPED_TRACE("trozos de " + std::to_string(chunk) + " bytes");
        const RowChunkSizes tiny(0, chunk);
        ASSERT_EQ(outcome(bytes, options), whole);
        if (c.taken_in && chunk < 4096) {
          EXPECT_GT(tiny.taken_in(), 0u);
        }
      }
    }
  }
}

TEST(RowChunks, ReadAsInOnePieceWithoutThreadsToLend) {
  BorrowedThreads all(machine_cores());
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string bytes = sheet_bytes(c, true);
    ReadOptions options;
    options.memory_limit = c.memory_limit;
    const std::string whole = in_one_piece(bytes, options);
    const RowChunkSizes tiny(0, 30);
    ASSERT_EQ(outcome(bytes, options), whole);
  }
}

TEST(RowChunks, ALargeSheetReadsTheSameInChunks) {
  // Enough rows that several threads take chunks, a bad cell near the end.
  std::string body = kHeader + rows_of(2, 30000);
  const std::string good = sheet_bytes({true, "", body, ""}, false);
  const std::string bad = sheet_bytes(
      {true, "", body + row(30002, number_cell("C30002", "1e")) + rows_of(30003, 10), ""}, false);
  const std::string whole = in_one_piece(good);
  const std::string whole_error = in_one_piece(bad);
  EXPECT_NE(whole_error.find("celda C30002"), std::string::npos) << whole_error;
  const RowChunkSizes small(0, 16 << 10);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(outcome(good, {}), whole);
    ASSERT_EQ(outcome(bad, {}), whole_error);
  }
  EXPECT_GT(small.taken_in(), 0u);
}

}  // namespace
}  // namespace brae::xlsx
