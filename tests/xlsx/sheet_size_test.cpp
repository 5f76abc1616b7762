// The size a worksheet part is announced with before it is written: the bound
// taken from the cells' kinds and text lengths is never below the XML's exact
// size, whatever the cells hold (the longest numbers, texts escaped at every
// byte, styles, labels, three-letter columns), and the written part carries its
// exact size and CRC in its local header as in the central directory.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "xlsx/sheet_xml_writer.hpp"
#include "xlsx/writer.hpp"

namespace brae::xlsx {
namespace {

std::string whole_xml(const SheetXmlWriter& xml) {
  std::string out;
  for (std::size_t b = 0; b < xml.block_count(); ++b)
    xml.append_block(out, b);
  return out;
}

Table numbers_at_their_longest() {
  Table t("Números");
  t.set("Enteros", Column{Cell(std::numeric_limits<std::int64_t>::min()), Cell(-1), Cell(),
                          Cell(std::numeric_limits<std::int64_t>::max())});
  t.set("Fracciones", Column{Cell(-2.2250738585072014e-308), Cell(-1.7976931348623157e308),
                             Cell(-0.0), Cell(0.1 + 0.2)});
  t.set("Infinitos", Column{Cell(std::numeric_limits<double>::infinity()),
                            Cell(-std::numeric_limits<double>::infinity()), Cell(), Cell()});
  return t;
}

Table texts_escaped_at_every_byte() {
  Table t("Textos");
  t.set("Control", Column{Cell(std::string(300, '\x01')), Cell("\r\r"), Cell(" "), Cell("\x1f")});
  t.set("Escapes", Column{Cell("_x0041__x0042_"), Cell(std::string(50, '_') + "x0041_"),
                          Cell("\xEF\xBF\xBE\xEF\xBF\xBF"), Cell("&<>\"")});
  t.set("Espacios", Column{Cell(" a"), Cell("b\t"), Cell("\n"), Cell("")});
  return t;
}

Table empty_rows_and_cells() {
  Table t("Vacías");
  t.set("A", Column{Cell(), Cell(), Cell(1), Cell()});
  t.set("B", Column{Cell(), Cell(), Cell(), Cell()});
  return t;
}

// Past column ZZ, so the references take three letters.
Table three_letter_columns() {
  Table t("Ancha");
  for (int c = 0; c < 730; ++c)
    t.set("c" + std::to_string(c), Column{Cell(c), Cell("t"), Cell(c * 0.5)});
  return t;
}

Table header_only() {
  return Table("Encabezado", {"Sólo", "nombres & <marcas>"});
}

WorksheetLook styled(const Table& table, bool labels) {
  WorksheetLook look;
  const std::size_t written = table.width() + (labels ? 1 : 0);
  look.name_styles.assign(written, CellStyle::Header);
  look.value_styles.assign(written, CellStyle::TwoDecimalsGrouped);
  look.views_and_columns = "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
  return look;
}

TEST(SheetSize, BoundIsNeverBelowTheExactSize) {
  const std::vector<Table> tables = {numbers_at_their_longest(), texts_escaped_at_every_byte(),
                                     empty_rows_and_cells(), three_letter_columns(), header_only()};
  for (const Table& table : tables) {
    for (const bool labels : {false, true}) {
      for (const bool with_look : {false, true}) {
        SCOPED_TRACE(table.name() + (labels ? " con etiquetas" : "") +
                     (with_look ? " con aspecto" : ""));
        SheetXmlWriter xml(table, labels, with_look ? styled(table, labels) : WorksheetLook{});
        const std::uint64_t exact = whole_xml(xml).size();
        EXPECT_EQ(xml.measured_size(), exact);
        EXPECT_GE(xml.size_bound(), exact);
      }
    }
  }
}

std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t le32(const std::string& b, std::size_t at) {
  return le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

struct EntrySizes {
  std::uint32_t crc, compressed, uncompressed;
  bool operator==(const EntrySizes&) const = default;
};

// Each sheet is announced with a bound and given its exact size once written:
// both headers must end up with the exact size, or a reader that trusts the
// local one (a streaming unzip) would read a damaged part.
TEST(SheetSize, HeadersCarryTheExactSizeOfEachSheet) {
  Workbook workbook;
  workbook.add("Textos", texts_escaped_at_every_byte());
  workbook.add("Números", numbers_at_their_longest());
  const std::string bytes = write_workbook(workbook);
  std::vector<std::string> names;
  std::vector<EntrySizes> local, central;
  std::size_t at = 0;
  while (at + 30 <= bytes.size() && le32(bytes, at) == 0x04034b50) {
    names.push_back(bytes.substr(at + 30, le16(bytes, at + 26)));
    local.push_back({le32(bytes, at + 14), le32(bytes, at + 18), le32(bytes, at + 22)});
    at += 30 + le16(bytes, at + 26) + le16(bytes, at + 28) + le32(bytes, at + 18);
  }
  while (at + 46 <= bytes.size() && le32(bytes, at) == 0x02014b50) {
    central.push_back({le32(bytes, at + 16), le32(bytes, at + 20), le32(bytes, at + 24)});
    at += 46 + le16(bytes, at + 28) + le16(bytes, at + 30) + le16(bytes, at + 32);
  }
  ASSERT_EQ(local.size(), central.size());
  EXPECT_EQ(local, central);
  const std::vector<Table> tables = {texts_escaped_at_every_byte(), numbers_at_their_longest()};
  for (std::size_t s = 0; s < tables.size(); ++s) {
    const std::string name = "xl/worksheets/sheet" + std::to_string(s + 1) + ".xml";
    std::size_t entry = 0;
    while (entry < names.size() && names[entry] != name)
      ++entry;
    ASSERT_LT(entry, names.size()) << name;
    const std::string xml = whole_xml(SheetXmlWriter(tables[s], false));
    EXPECT_EQ(local[entry].uncompressed, xml.size()) << name;
    EXPECT_EQ(local[entry].crc,
              crc32(0, reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size())))
        << name;
  }
}

}  // namespace
}  // namespace brae::xlsx
