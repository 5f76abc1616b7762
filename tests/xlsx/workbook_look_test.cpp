// The look of a written workbook changes no value: every cell and name reads
// back as without it, header cells that were numbers are written as the same
// numbers (and only those), every file carries the one shared style table, the
// document properties keep any text well formed, and the widths fitted to a
// column follow what its format shows.
#include <gtest/gtest.h>

#include "xlsx/reader.hpp"
#include "xlsx/shown_width.hpp"
#include "xlsx/workbook_look.hpp"
#include "xlsx/writer.hpp"
#include "xlsx/xml_part.hpp"
#include "xlsx/zip_package.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

using test::part_text;

// Builds the nine columns that both sheets of the round trip share. Their order fixes the
// addresses checked later: "2017" at index 2 is C1, "2017.5" at index 4 is E1 and "-12" at index 7
// is H1, so a column added in front moves them all.
Table looked_table() {
  Table t("Datos");
  t.set("Valor", Column{Cell(1234567.891), Cell(-0.005), Cell(), Cell(HUGE_VAL)});
  t.set("Factor", Column{Cell(0.123456789), Cell(1), Cell("texto"), Cell(2.5)});
  t.set("2017", Column{Cell(2018), Cell(2018.5), Cell(-3), Cell(9007199254740993LL)});
  for (const char* name : {"007", "2017.5", "-0", "1e3", "-12", "2018"})
    t.set(name, Column{Cell(1), Cell(2), Cell(3), Cell(4)});
  // Header cells that were numbers, but for "2018", a text that spells one.
  for (std::size_t c = 2; c + 1 < t.width(); ++c)
    t.set_name_is_number(c, true);
  return t;
}

// Gives each column of the table a look: three set by hand, then General for the rest up to the
// width. The second member is false for column 2 and true for column 3 alone, so both of its
// values get written.
WriteOptions every_look(const Table& table) {
  WriteOptions options;
  options.header_look = true;
  SheetLook look;
  look.columns = {{NumberFormat::TwoDecimalsGrouped},
                  {NumberFormat::UpToFourDecimals},
                  {NumberFormat::Whole, false}};
  for (std::size_t c = 3; c < table.width(); ++c)
    look.columns.push_back({NumberFormat::General, c == 3});
  look.frozen_rows = 1;
  look.frozen_columns = 1;
  look.fit_widths = true;
  // One look for a book of two sheets: the second sheet has none, which the checks on sheet2.xml
  // depend on.
  options.sheets = {look};
  options.properties = DocumentProperties{"Título", "Descripción"};
  return options;
}

// Writes one book twice, plain and looked, and reads both back. Cells are compared between the two
// results, not with looked_table(), so the test pins what the look changes and not how a cell is
// typed on reading.
TEST(WorkbookLook, ChangesNoValueAndWritesNumberHeadersAsTheSameNumbers) {
  Workbook book;
  book.add("Datos", looked_table());
  book.add("Sin aspecto", looked_table());
  const std::string plain = write_workbook(book);
  const std::string looked = write_workbook(book, every_look(looked_table()));

  const Workbook a = read_workbook_bytes(plain, "sencillo.xlsx");
  const Workbook b = read_workbook_bytes(looked, "con_aspecto.xlsx");
  // ASSERT and not EXPECT, because the loops below index b by the positions of a.
  ASSERT_EQ(a.sheet_names(), b.sheet_names());
  for (std::size_t s = 0; s < a.size(); ++s) {
    ASSERT_EQ(a.at(s).columns(), looked_table().columns());
    ASSERT_EQ(b.at(s).columns(), looked_table().columns());
    for (std::size_t c = 0; c < a.at(s).width(); ++c) {
      const std::string& name = a.at(s).columns()[c];
      // The flagged names whose number prints as the same text. The number in "007" would come
      // back as "7" and the one in "1e3" as "1000", so those lose the flag; "2018" never had it.
      const bool number = name == "2017" || name == "2017.5" || name == "-12";
      EXPECT_EQ(a.at(s).name_is_number(c), number) << name;
      EXPECT_EQ(b.at(s).name_is_number(c), number) << name;
      for (std::size_t r = 0; r < a.at(s).rows(); ++r) {
        const Cell& x = a.at(s).column(c)[r];
        const Cell& y = b.at(s).column(c)[r];
        // The kind is compared as well as the value, so a whole number that came back as an equal
        // fraction would fail.
        EXPECT_TRUE(x.kind() == y.kind() && x == y) << a.at(s).columns()[c] << " fila " << r;
      }
    }
  }

  const std::string sheet = part_text(looked, "xl/worksheets/sheet1.xml");
  // A cell with no t attribute is a number in this format, so the match proves both the type and
  // the digits; s="1" is its index in the style table.
  EXPECT_NE(sheet.find("<c r=\"C1\" s=\"1\"><v>2017</v></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"E1\" s=\"1\"><v>2017.5</v></c>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<c r=\"H1\" s=\"1\"><v>-12</v></c>"), std::string::npos) << sheet;
  // A number that would read back as another name stays a text.
  for (const char* text_name : {"007", "-0", "1e3", "2018"}) {
    EXPECT_NE(sheet.find("<t>" + std::string(text_name) + "</t>"), std::string::npos) << text_name;
  }
  // The second sheet has no look of its own: plain cells, no panes, no widths.
  const std::string second = part_text(looked, "xl/worksheets/sheet2.xml");
  EXPECT_EQ(second.find("<sheetViews>"), std::string::npos);
  EXPECT_EQ(second.find("<cols>"), std::string::npos);
  // Row 1 is the header, so A2 is the first cell with data.
  EXPECT_EQ(second.find("<c r=\"A2\" s="), std::string::npos);
  // One style table, the same whatever the file uses.
  EXPECT_EQ(part_text(plain, "xl/styles.xml"), part_text(looked, "xl/styles.xml"));
}

// Collects the text of one element of an XML part.
class ElementText : public XmlHandler {
 public:
  explicit ElementText(std::string element) : element_(std::move(element)) {}
  // Every start tag sets the flag afresh and every end tag clears it, so this suits elements that
  // hold text alone: after a child element the rest of the parent's text is dropped. An element
  // that occurs twice has its texts joined.
  void start(std::string_view name, const XmlAttributes&) override { inside_ = name == element_; }
  void end(std::string_view) override { inside_ = false; }
  void text(std::string_view chars) override {
    // Appends, so a text delivered in several calls comes out whole.
    if (inside_) found += chars;
  }
  std::string found;

 private:
  std::string element_;
  bool inside_ = false;
};

// Parses one part of a workbook held in memory. An element that is not there gives an empty
// string, just as an empty element does.
std::string element_text(const std::string& bytes, std::string_view part, std::string element) {
  ZipPackage package = ZipPackage::open_bytes(bytes, "libro.xlsx");
  ElementText handler(std::move(element));
  parse_xml_part(package, part, handler);
  return handler.found;
}

TEST(WorkbookLook, PropertiesKeepAnyTextWellFormedAndCarryNoDate) {
  // XML 1.0 has no way to hold most control characters, nor U+FFFE, so these become U+FFFD (EF BF
  // BD). Each broken byte is replaced by itself: FF FE gives two marks and a lone C3 gives one.
  // The carriage return must be written as a reference, since a parser turns a raw CR LF into LF.
  // "_x0041_" is not decoded here as it would be in a cell.
  static const struct {
    const char* given;
    const char* read_back;
  } cases[] = {
      {"a <b> & \"c\"", "a <b> & \"c\""},
      {"líneas\nvarias\tcon tabulador", "líneas\nvarias\tcon tabulador"},
      {"retorno\r\nde carro", "retorno\r\nde carro"},
      {"control \x01 y \x1f", "control \xEF\xBF\xBD y \xEF\xBF\xBD"},
      {"bytes rotos \xff\xfe y \xC3", "bytes rotos \xEF\xBF\xBD\xEF\xBF\xBD y \xEF\xBF\xBD"},
      {"no carácter \xEF\xBF\xBE", "no carácter \xEF\xBF\xBD"},
      {"_x0041_ literal", "_x0041_ literal"},
  };
  Workbook book;
  book.add("Hoja", Table("Hoja", {"a"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    WriteOptions options;
    options.properties = DocumentProperties{c.given, c.given};
    const std::string bytes = write_workbook(book, options);
    EXPECT_EQ(element_text(bytes, "docProps/core.xml", "title"), c.read_back);
    EXPECT_EQ(element_text(bytes, "docProps/core.xml", "description"), c.read_back);
    const std::string core = part_text(bytes, "docProps/core.xml");
    EXPECT_EQ(core.find("dcterms:created"), std::string::npos);
    EXPECT_EQ(core.find("dcterms:modified"), std::string::npos);
  }
  WriteOptions options;
  options.properties = DocumentProperties{};
  const std::string bytes = write_workbook(book, options);
  // rfind from position 0 is a test for the start of the text; what follows the prefix is left
  // open.
  EXPECT_EQ(element_text(bytes, "docProps/app.xml", "Application").rfind("Valorador BRAE ", 0), 0u);
}

TEST(ShownWidth, CountsTheCharactersEachFormatShows) {
  // Digits are counted after rounding: 999.999 becomes 1,000.00 and takes 8 characters, not 6.
  // Separators, sign and point count too, and a text counts characters and not bytes: "Año" is 4
  // bytes long but 3 wide.
  static const struct {
    Cell cell;
    NumberFormat format;
    std::size_t characters;  // as shown
  } cases[] = {
      {Cell(1234567.891), NumberFormat::TwoDecimalsGrouped, 12},  // 1,234,567.89
      {Cell(-1234.5), NumberFormat::TwoDecimalsGrouped, 9},       // -1,234.50
      {Cell(999.999), NumberFormat::TwoDecimalsGrouped, 8},       // 1,000.00
      {Cell(0), NumberFormat::TwoDecimalsGrouped, 4},             // 0.00
      {Cell(0.123456), NumberFormat::UpToFourDecimals, 6},        // 0.1235
      {Cell(1), NumberFormat::UpToFourDecimals, 3},               // 1.0
      {Cell(0.25), NumberFormat::UpToFourDecimals, 4},            // 0.25
      {Cell(2018.0), NumberFormat::Whole, 4},                     // 2018
      {Cell(0.1), NumberFormat::General, 3},                      // 0.1
      {Cell(123456789012345.0), NumberFormat::General, 11},       // General shows 11 at most
      {Cell("Año"), NumberFormat::TwoDecimalsGrouped, 3},         // texts as they are
      {Cell(HUGE_VAL), NumberFormat::TwoDecimalsGrouped, 4},      // written as "inf"
      {Cell(), NumberFormat::General, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_characters(c.cell, c.format), c.characters) << plain_text(c.cell);
  }

  Table t("T");
  t.set("Categoria", Column{Cell(1), Cell(12)});
  // The heading has 4 characters and the first value shows 17, so the value decides the width.
  t.set("Año1", Column{Cell(30363994396.9656), Cell(0)});
  SheetLook look;
  look.columns = {{}, {NumberFormat::TwoDecimalsGrouped}};
  const std::vector<double> widths = fitted_widths(t, look);
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GE(widths[0], 9.0);   // "Categoria", and never below the default width
  EXPECT_GE(widths[1], 17.0);  // "30,363,994,396.97"
  // The upper bound keeps a width from passing just by being large.
  EXPECT_LT(widths[1], 25.0);
}

}  // namespace
}  // namespace brae::xlsx
