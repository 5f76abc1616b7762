// The reading rules on small workbooks built here: header names, empty values
// and markers, kinds of numbers per column, texts, booleans, dates in both
// systems, empty rows, sheet choice; and hostile or broken packages, which
// must end in an Error naming the file and the part or sheet at fault.
#include <gtest/gtest.h>

#include "table/error.hpp"
#include "xlsx/reader.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

using test::Parts;
using test::SheetXml;
using test::workbook_parts;
using test::worksheet;

// Builds small packages in memory and checks what read_workbook_bytes() makes of them. The
// ReadingRules tests write sheet XML by hand, send it through read(), which zips the parts, and
// compare the tables, mostly with expect_column(). The HostileFiles test goes through a list of
// cases that produce damaged or abusive bytes and expects an Error from each. The name in kFile is
// just a label for the messages, since the bytes never come from disk.
constexpr const char* kFile = "prueba.xlsx";

Workbook read(const Parts& parts, const ReadOptions& options = {}) {
  return read_workbook_bytes(test::zip_bytes(parts), kFile, options);
}

// Items go in as raw XML, so callers supply the <t> or <r> elements and the escapes. An item's
// place in the list, from 0, is the index that cells with t="s" refer to.
std::string shared_strings(const std::vector<std::string>& items) {
  std::string xml = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const auto& item : items)
    xml += "<si>" + item + "</si>";
  return xml + "</sst>";
}

// Same kind and same value (2 and 2.0 differ here).
void expect_column(const Table& table, const std::string& name, const std::vector<Cell>& want) {
  SCOPED_TRACE("columna " + name);
  const Column& got = table[name];
  // A size mismatch leaves this function before the loop can index past the end; the calling test
  // goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r) {
    EXPECT_EQ(got[r].kind(), want[r].kind()) << "fila " << r;
    EXPECT_TRUE(got[r] == want[r]) << "fila " << r << ": " << plain_text(got[r]);
  }
}

TEST(ReadingRules, HeaderTextsMarkersAndEmptyRows) {
  // Item 6 has two runs to be joined as "Rico", with its phonetic <rPh> text left out. In item 8
  // the escape _x0041_ stands for "A", giving "AB&C".
  const std::string shared =
      shared_strings({"<t>Nombre</t>", "<t>Valor</t>", "<t>Nombre</t>",
                      "<t xml:space=\"preserve\">  con espacios </t>", "<t>NA</t>", "<t>017</t>",
                      "<r><t>Ri</t></r><r><rPr><b/></rPr><t>co</t></r><rPh><t>x</t></rPh>",
                      "<t></t>", "<t>_x0041_B&amp;C</t>"});
  // The third row and its cells carry no references, so their places follow from the order: row 3,
  // columns A to E. Row 4 is not written at all.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"E1\" "
      "t=\"inlineStr\"><is><t>Nombre.1</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\"><v>12</v></c>"
      "<c r=\"C2\" t=\"s\"><v>4</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
      "<c r=\"E2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
      "<row><c t=\"s\"><v>5</v></c><c><v>12.5</v></c><c t=\"s\"><v>6</v></c><c t=\"b\"><v>0</v></c>"
      "<c t=\"str\"><f>\"9\"</f><v>9</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>8</v></c><c r=\"B5\"><v>3</v></c>"
      "<c r=\"C5\" t=\"s\"><v>7</v></c><c r=\"D5\" t=\"b\"><v>true</v></c><c r=\"E5\" "
      "t=\"inlineStr\"><is><t>nan</t></is></c></row>"
      "<row r=\"7\"><c r=\"A7\" s=\"1\"/><c r=\"F7\" s=\"1\"><v></v></c></row>";
  const Workbook book = read(workbook_parts({{"Reglas", worksheet(rows)}}, shared));
  const Table& t = book.sheet("Reglas");
  // The second "Nombre" becomes "Nombre.1", which pushes the real "Nombre.1" in E1 on to
  // "Nombre.1.1". D1 is missing and is named by its index from 0, hence "Unnamed: 3". F7 has a
  // style but no value, so it adds no sixth column.
  EXPECT_EQ(t.columns(),
            (std::vector<std::string>{"Nombre", "Valor", "Nombre.1", "Unnamed: 3", "Nombre.1.1"}));
  ASSERT_EQ(t.rows(), 4u);  // rows 2 to 5; row 4 empty; the style-only row 7 dropped
  expect_column(t, "Nombre", {Cell("  con espacios "), Cell("017"), Cell(), Cell("AB&C")});
  // B2 is written as 12 but reads as 12.0, because the column also holds 12.5 and an empty cell.
  expect_column(t, "Valor", {Cell(12.0), Cell(12.5), Cell(), Cell(3.0)});
  // C2 holds the marker "NA" and C5 an empty text; both read as empty cells.
  expect_column(t, "Nombre.1", {Cell(), Cell("Rico"), Cell(), Cell()});
  // Booleans become the texts "True" and "False", whether the file writes 1, 0 or true.
  expect_column(t, "Unnamed: 3", {Cell("True"), Cell("False"), Cell(), Cell("True")});
  // The error value in E2 and the "nan" in E5 read as empty, while the formula's text result "9"
  // stays a text.
  expect_column(t, "Nombre.1.1", {Cell(), Cell("9"), Cell(), Cell()});
  // The empty row 4 keeps its label, 2, so labels still follow the sheet's rows.
  EXPECT_EQ(t.labels(), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST(ReadingRules, WholeNumbersStayWholeOnlyInFullNumericColumns) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>n</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>m</t></is></c><c r=\"C1\" "
      "t=\"inlineStr\"><is><t>t</t></is></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>vacía</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>1</v></c><c r=\"C2\"><v>1</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>2.0</v></c><c r=\"C3\" "
      "t=\"inlineStr\"><is><t>x</t></is></c></row>"
      "<row r=\"4\"><c r=\"A4\"><v> 12345678901234 </v></c><c r=\"B4\"><v>3</v></c>"
      "<c r=\"C4\"><v>2</v></c></row>";
  const Table t = read(workbook_parts({{"Enteros", worksheet(rows)}})).sheet("Enteros");
  // 2.0 counts as whole, the blanks around the last number are ignored, and its value needs more
  // than 32 bits.
  expect_column(t, "n", {Cell(1), Cell(2), Cell(12345678901234LL)});
  // B3 is missing, and that one gap turns the whole numbers of the column into fractions.
  expect_column(t, "m", {Cell(1.0), Cell(), Cell(3.0)});
  // A text in the column does not have that effect: 1 and 2 stay whole beside "x".
  expect_column(t, "t", {Cell(1), Cell("x"), Cell(2)});
  // A column with nothing but a header still gets one empty cell per row.
  expect_column(t, "vacía", {Cell(), Cell(), Cell()});
}

TEST(ReadingRules, DateCellsReadAsDateTextsInBothSystems) {
  // A cell's s attribute counts from 0 within cellXfs: 1 is the built-in date format 14, 2 is
  // hh:mm and 3 is a plain number with a quoted word. The <xf> in cellStyleXfs must not be
  // counted, or s="0" would land on format 14 and A8 would read as a date.
  const std::string styles =
      "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"hh:mm\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"&quot;Año&quot; 0\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf "
      "numFmtId=\"165\"/>"
      "</cellXfs></styleSheet>";
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>f</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43831</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>0.5</v></c></row>"
      "<row r=\"4\"><c r=\"A4\" s=\"3\"><v>7</v></c></row>"
      "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>59</v></c></row>"
      "<row r=\"6\"><c r=\"A6\" s=\"1\"><v>61.25</v></c></row>"
      "<row r=\"7\"><c r=\"A7\" t=\"d\"><v>2021-03-04T05:06:07</v></c></row>"
      "<row r=\"8\"><c r=\"A8\" s=\"0\"><v>43831</v></c></row>";
  const Table t1900 = read(workbook_parts({{"F", worksheet(rows)}}, "", styles)).sheet("F");
  // The 1900 system counts a 29 February 1900 that never existed as day 60, so 59 is 28 February
  // and 61 is 1 March. The fraction is the time of day: 61.25 adds six hours, and 0.5 under hh:mm
  // gives a time without a date.
  expect_column(
      t1900, "f",
      {Cell("2020-01-01 00:00:00"), Cell("12:00:00"), Cell(7), Cell("1900-02-28 00:00:00"),
       Cell("1900-03-01 06:00:00"), Cell("2021-03-04 05:06:07"), Cell(43831)});
  // Day 0 is now 1 January 1904, which moves the same numbers on by 1462 days: 43831 goes from
  // 2020-01-01 to 2024-01-02. Day 59 is 29 February, since 1904 was a leap year.
  const Table t1904 =
      read(workbook_parts({{"F", worksheet(rows)}}, "", styles, "<workbookPr date1904=\"1\"/>"))
          .sheet("F");
  EXPECT_TRUE(t1904["f"][0] == Cell("2024-01-02 00:00:00"));
  EXPECT_TRUE(t1904["f"][3] == Cell("1904-02-29 00:00:00"));
}

TEST(ReadingRules, ChosenSheetsInTheListsOrderAndAMissingOneNamed) {
  const std::string one = worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
  const Parts parts = workbook_parts({{"Hoja 1", one}, {"Señales", one}, {"Otra", one}});
  EXPECT_EQ(read(parts).sheet_names(), (std::vector<std::string>{"Hoja 1", "Señales", "Otra"}));
  ReadOptions chosen;
  // The names are in the reverse of their order in the workbook, so the result shows which order
  // wins.
  chosen.sheets = std::vector<std::string>{"Otra", "Señales"};
  EXPECT_EQ(read(parts, chosen).sheet_names(), (std::vector<std::string>{"Otra", "Señales"}));
  // "Otra" exists, yet one missing name must make the entire read fail.
  chosen.sheets = std::vector<std::string>{"Otra", "Nada"};
  try {
    read(parts, chosen);
    FAIL() << "una hoja que falta debe dar error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("\"Nada\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(kFile), std::string::npos) << e.what();
  }
}

TEST(ReadingRules, EmptySheetAndHeaderOnlySheet) {
  const Workbook book = read(workbook_parts(
      {{"Vacía", worksheet("")},
       {"Encabezado",
        worksheet("<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>b</t></is></c></row>")}}));
  EXPECT_EQ(book.sheet("Vacía").width(), 0u);
  // The header starts in column B, so the skipped column A still counts and gets a name.
  EXPECT_EQ(book.sheet("Encabezado").columns(), (std::vector<std::string>{"Unnamed: 0", "b"}));
  EXPECT_EQ(book.sheet("Encabezado").rows(), 0u);
}

// Puts the header "a" in A1, so that the rows given here are read as data from row 2 on.
std::string with_header(const std::string& rows) {
  return worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>" + rows);
}

// The bytes come from a function so that large inputs, such as the 64 MiB of blanks, are built
// when their case runs. An empty message_has still leaves the file name to be checked.
struct HostileCase {
  const char* what;
  std::function<std::string()> bytes;
  std::vector<std::string> message_has;
};

// The sheet's part is xl/worksheets/hoja_1.xml, the name that several cases look for in the
// message.
std::string sheet_package(const std::string& sheet_xml) {
  return test::zip_bytes(workbook_parts({{"Hoja1", sheet_xml}}));
}

TEST(HostileFiles, EndInAnErrorNamingFileAndPart) {
  const std::string valid =
      sheet_package(with_header("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"));
  // The encrypted workbook and the renamed .xls both begin with these eight bytes, so the reader
  // has to tell them apart by what follows.
  const std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The two cases beyond the sheet sit one step past its limits: row 1048577 after 1048576, and
  // column XFE, which is 24 * 676 + 6 * 26 + 5 = 16385, after 16384.
  const HostileCase cases[] = {
      {"DTD in a sheet",
       [] {
         return sheet_package("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"b\">]>" +
                              with_header(""));
       },
       {"DTD", "Hoja1", "hoja_1.xml"}},
      {"DTD in shared strings",
       [] {
         return test::zip_bytes(workbook_parts(
             {{"Hoja1", with_header("")}},
             "<!DOCTYPE sst [<!ENTITY lol \"lol\">]><sst><si><t>&lol;</t></si></sst>"));
       },
       {"DTD", "xl/sharedStrings.xml"}},
      {"undefined entity",
       [] {
         return sheet_package(with_header(
             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>&foo;</t></is></c></row>"));
       },
       {"entidad", "Hoja1"}},
      {"row beyond the sheet",
       [] { return sheet_package(with_header("<row r=\"1048577\"><c><v>1</v></c></row>")); },
       {"1048577", "Hoja1"}},
      {"column beyond the sheet",
       [] { return sheet_package(with_header("<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>")); },
       {"16385", "Hoja1"}},
      {"shared string beyond the table",
       [] {
         // The count attribute claims trillions of texts but one is present, so index 5 has to be
         // checked against the texts really read.
         return test::zip_bytes(workbook_parts(
             {{"Hoja1", with_header("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c></row>")}},
             "<sst count=\"8876876876876\"><si><t>x</t></si></sst>"));
       },
       {"cadena compartida", "A2"}},
      {"mismatched tags",
       [] { return sheet_package(with_header("<row r=\"2\"><c r=\"A2\"><v>1</c></row>")); },
       {"no es XML válido", "Hoja1"}},
      {"truncated sheet XML",
       [] { return sheet_package(with_header("").substr(0, 150)); },
       {"Hoja1"}},
      {"text before the root",
       [] { return sheet_package("foo" + with_header("")); },
       {"fuera del elemento raíz", "Hoja1"}},
      {"no workbook part",
       [] {
         return test::zip_bytes({{"xl/worksheets/sheet1.xml", with_header("")}});
       },
       {"xl/workbook.xml"}},
      {"sheet part missing",
       [] {
         // The workbook still lists the sheet after its part is removed, so the message can name
         // "Hoja1".
         Parts parts = workbook_parts({{"Hoja1", with_header("")}});
         parts.erase(
             std::remove_if(parts.begin(), parts.end(),
                            [](const auto& p) { return p.first == "xl/worksheets/hoja_1.xml"; }),
             parts.end());
         return test::zip_bytes(parts);
       },
       {"Hoja1"}},
      {"zip bomb",
       [] { return sheet_package(with_header(std::string(64u << 20, ' '))); },
       {"bomba zip", "hoja_1.xml"}},
      {"styles beyond any workbook's",
       [] {
         std::string xfs;
         for (int i = 0; i < 1'000'001; ++i) {
           xfs += "<xf numFmtId=\"" + std::to_string(i) + "\"/>";
         }
         return test::zip_bytes(
             workbook_parts({{"Hoja1", with_header("")}}, "",
                            "<styleSheet><cellXfs>" + xfs + "</cellXfs></styleSheet>"));
       },
       {"estilos", "xl/styles.xml"}},
      {"elements nested without end in a sheet",
       [] {
         // The elements are never closed, but the expected message is about the depth, so the
         // reader has to stop at its nesting limit before it complains of mismatched tags.
         std::string deep;
         for (int i = 0; i < 100'000; ++i)
           deep += "<a>";
         return sheet_package(with_header(deep));
       },
       {"niveles", "Hoja1"}},
      {"elements nested without end in the workbook",
       [] {
         Parts parts = workbook_parts({{"Hoja1", with_header("")}});
         std::string deep;
         for (int i = 0; i < 100'000; ++i)
           deep += "<a>";
         for (auto& [name, content] : parts) {
           // Placed before <sheets>, the nesting is met before the list of sheets.
           if (name == "xl/workbook.xml") content.insert(content.find("<sheets>"), deep);
         }
         return test::zip_bytes(parts);
       },
       {"niveles", "xl/workbook.xml"}},
      {"empty file", [] { return std::string(); }, {"vacío"}},
      {"CSV renamed", [] { return std::string("Nombre;Valor\n1;2\n"); }, {"CSV"}},
      {"encrypted workbook",
       [ole] {
         // The padding brings the length to 8 + 504 = 512 bytes; the name then follows with two
         // bytes per letter, low byte first. Without that name, the same start followed by zeros
         // is the .xls case.
         std::string bytes = ole + std::string(504, '\0');
         for (char c : std::string("EncryptionInfo"))
           bytes += std::string{c, '\0'};
         return bytes;
       },
       {"contraseña"}},
      {"xls renamed", [ole] { return ole + std::string(1000, '\0'); }, {".xls"}},
      {"truncated zip", [valid] { return valid.substr(0, valid.size() / 2); }, {}},
      {"corrupt zip",
       [valid] {
         // Inverts one byte in seven from offset 40 up to the middle and leaves the second half as
         // it was, so the damage lies inside a package that keeps its length and its end.
         std::string bytes = valid;
         for (std::size_t i = 40; i < bytes.size() / 2; i += 7)
           bytes[i] = static_cast<char>(~bytes[i]);
         return bytes;
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.bytes();
    try {
      // Nothing but Error is caught below, so an exception of another type fails the test and ends
      // the loop.
      read_workbook_bytes(bytes, kFile);
      // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would return
      // from the test.
      ADD_FAILURE() << "se esperaba un error";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(kFile), std::string::npos) << message;
      for (const auto& part : c.message_has) {
        EXPECT_NE(message.find(part), std::string::npos) << message;
      }
    }
  }
}

}  // namespace
}  // namespace brae::xlsx
