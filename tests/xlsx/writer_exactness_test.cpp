// The writer keeps every value exactly: doubles read back bit for bit (by this
// reader and by openpyxl), texts with markup, control characters, escape-like
// sequences and surrounding spaces read back unchanged, a small workbook's zip
// entries carry no zip64 records (which some spreadsheet programs refuse), and
// no entry carries the time it was written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "json_value.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::xlsx {
namespace {

namespace fs = std::filesystem;

// Values at the edges of the type: 5e-324 is the smallest subnormal, 2.2250738585072014e-308 the
// smallest normal and 1.7976931348623157e308 the largest finite double. 0.1 + 0.2 needs 17 digits
// (0.30000000000000004); with 15 it would read back as 0.3. 1e20 is whole but beyond an int64.
const double kHardDoubles[] = {
    1828.5714285714284,
    0.1 + 0.2,
    1e-300,
    -1e-300,
    5e-324,
    1.7976931348623157e308,
    2.2250738585072014e-308,
    1.0 / 3.0,
    123456.78901234567,
    -0.000123456789012345678,
    1e20,
    9007199254740993.0 /* rounds to 2^53 */,
    0.5,
    12.0,
};
// INT64_MIN has a magnitude one above INT64_MAX, so code that parses the digits first and negates
// afterwards would overflow on it.
constexpr std::int64_t kHardWholes[] = {
    9007199254740993LL,  // 2^53 + 1: not a double, kept in all its digits
    -9007199254740993LL, INT64_MAX, INT64_MIN, 0, 1,
};

// Two columns of 14 rows: the doubles at index 0 and the whole numbers at index 1, an order the
// openpyxl test relies on. The six whole numbers are followed by eight cells of 2, which the tests
// don't compare.
Workbook hard_numbers() {
  Column fractions, wholes;
  for (double v : kHardDoubles)
    fractions.push_back(Cell(v));
  for (std::int64_t v : kHardWholes)
    wholes.push_back(Cell::integer(v));
  // A column with an empty cell reads as fractions, so the column stays full.
  while (wholes.size() < fractions.size())
    wholes.push_back(Cell(2));
  Table t("Cifras");
  t.set("Fracción", fractions);
  t.set("Entero", wholes);
  Workbook book;
  book.add("Cifras", t);
  return book;
}

// Equal bits are stricter than ==, which takes 0.0 and -0.0 for the same value.
std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

TEST(WriterExactness, DoublesAndWholeNumbersReadBackBitForBit) {
  const Table back =
      read_workbook_bytes(write_workbook(hard_numbers()), "cifras.xlsx").sheet("Cifras");
  ASSERT_EQ(back.rows(), std::size(kHardDoubles));
  for (std::size_t r = 0; r < std::size(kHardDoubles); ++r) {
    SCOPED_TRACE(plain_text(Cell(kHardDoubles[r])));
    const Cell& got = back["Fracción"][r];
    // Asks for a number of either kind: this column pins the bits after as_double(), not whether
    // 12.0 returns as a whole number.
    ASSERT_TRUE(got.is_number());
    EXPECT_EQ(bits(got.as_double()), bits(kHardDoubles[r]));
  }
  for (std::size_t r = 0; r < std::size(kHardWholes); ++r) {
    SCOPED_TRACE(kHardWholes[r]);
    const Cell& got = back["Entero"][r];
    // Here the kind matters: through a double, 9007199254740993 would come back as
    // 9007199254740992.
    ASSERT_TRUE(got.is_int());
    EXPECT_EQ(got.as_int(), kHardWholes[r]);
  }
}

// A sheet long enough to be deflated in several blocks on several threads.
TEST(WriterExactness, LongSheetReadsBackEqual) {
  constexpr std::size_t kRows = 60'000;
  Column wholes, mixed;
  for (std::size_t r = 0; r < kRows; ++r) {
    wholes.push_back(Cell::integer(static_cast<std::int64_t>(r * 7919)));
    // Multiples of 11 are taken first, so row 77 is empty and not a text. Row 7 is a text and row
    // 8 is 8.5 / 3.
    if (r % 11 == 0) {
      mixed.push_back(Cell());
    } else if (r % 7 == 0) {
      mixed.push_back(Cell("texto " + std::to_string(r) + " & <más>"));
    } else {
      // The value equals (2r + 1) / 6, an odd number over an even one, so it has a fraction in
      // every row and its kind cannot turn into a whole number on reading.
      mixed.push_back(Cell((static_cast<double>(r) + 0.5) / 3.0));  // never whole
    }
  }
  Table t("Larga");
  t.set("Entero", wholes);
  t.set("Mezcla", mixed);
  Workbook book;
  book.add("Larga", t);
  const Table back = read_workbook_bytes(write_workbook(book), "larga.xlsx").sheet("Larga");
  ASSERT_EQ(back.rows(), kRows);
  std::size_t differences = 0;
  for (std::size_t r = 0; r < kRows; ++r) {
    for (std::size_t c = 0; c < 2; ++c) {
      const Cell& g = back.column(c)[r];
      const Cell& w = t.column(c)[r];
      // Kind, value and, for fractions alone, the bits.
      const bool same = g.kind() == w.kind() && g == w &&
                        (!w.is_float() || bits(g.as_double()) == bits(w.as_double()));
      // The counter grows with each difference, but only the first five are reported; a broken
      // writer would otherwise print up to 120,000 failures.
      if (!same && differences++ < 5) ADD_FAILURE() << "fila " << r << " columna " << c;
    }
  }
  EXPECT_EQ(differences, 0u);
}

struct TextCase {
  const char* what;
  // A std::string and not a char pointer, because one case holds a zero byte in the middle.
  std::string text;
};

// Literals are split after \x01 and \x1F because a hex escape swallows any hex digits that follow:
// "\x01b" would be one escape. In cell texts _xHHHH_ stands for a character, so a literal
// "_x0041_" has to be written with its first underscore escaped as _x005F_, or it would read back
// as "A".
const TextCase kHardTexts[] = {
    {"markup", "a & b < c > d \"e\" 'f'"},
    {"entity-like", "&amp; &lt; &#65;"},
    {"control characters", std::string("a\x01") + "b\x1F" + "c" + std::string(1, '\0') + "d"},
    {"carriage return and tab", "línea 1\r\nlínea 2\tfin"},
    {"escape-like sequence", "_x0041_ y _x005F_ y _x00e9_"},
    {"partial escapes", "_x _x004 _x00G1_ __x0041__"},
    {"surrounding spaces", "  dos espacios  "},
    {"only a newline", "\n"},
    {"noncharacters", "a\xEF\xBF\xBE b\xEF\xBF\xBF c\xEF\xBF\xBD"},
    {"beyond the BMP", "emoji \xF0\x9F\x98\x80 y ñ"},
};

TEST(WriterExactness, TextsReadBackUnchanged) {
  Column texts;
  for (const auto& c : kHardTexts)
    texts.push_back(Cell(c.text));
  Table t("Textos");
  // The heading and the sheet name carry markup too. The name is stored in an XML attribute, where
  // the double quote also needs escaping.
  t.set(" encabezado & <raro> ", texts);
  Workbook book;
  book.add("A&B \"q\" <h>", t);
  const Workbook back = read_workbook_bytes(write_workbook(book), "textos.xlsx");
  ASSERT_EQ(back.sheet_names(), book.sheet_names());
  const Table& got = back.at(0);
  ASSERT_EQ(got.columns(), t.columns());
  ASSERT_EQ(got.rows(), std::size(kHardTexts));
  for (std::size_t r = 0; r < std::size(kHardTexts); ++r) {
    SCOPED_TRACE(kHardTexts[r].what);
    ASSERT_TRUE(got.column(0)[r].is_text());
    EXPECT_EQ(got.column(0)[r].as_text(), kHardTexts[r].text);
  }
}

// Reads two bytes, low one first: 50 4B gives 0x4B50. The casts to unsigned char matter where char
// is signed, since a byte of 0x80 or more would otherwise fill the upper bits with ones. The
// caller keeps the offset in range.
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t le32(const std::string& b, std::size_t at) {
  // The high half is widened before the shift, because a uint16_t is promoted to int and 0x8000 or
  // more would be shifted into its sign.
  return le16(b, at) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

TEST(WriterExactness, SmallWorkbookHasNoZip64Records) {
  const std::string bytes = write_workbook(hard_numbers());
  constexpr std::uint32_t kLocalHeader = 0x04034b50;
  constexpr std::uint16_t kZip64ExtraId = 0x0001;
  constexpr std::uint16_t kZip64Version = 45;
  std::size_t at = 0, entries = 0;
  // A local header has 30 fixed bytes, then the name and the extra field. The walk goes from entry
  // to entry and ends at the first other signature, where the central directory begins.
  while (at + 30 <= bytes.size() && le32(bytes, at) == kLocalHeader) {
    ++entries;
    const std::string name = bytes.substr(at + 30, le16(bytes, at + 26));
    SCOPED_TRACE(name);
    EXPECT_LT(le16(bytes, at + 4), kZip64Version);
    const std::size_t extra_at = at + 30 + le16(bytes, at + 26);
    const std::size_t extra_end = extra_at + le16(bytes, at + 28);
    // Each extra record is a two-byte id, a two-byte length and the data, so the step is 4 plus
    // the length.
    for (std::size_t e = extra_at; e + 4 <= extra_end; e += 4 + le16(bytes, e + 2)) {
      EXPECT_NE(le16(bytes, e), kZip64ExtraId);
    }
    // The next header follows the compressed data, whose size is read from this one. An entry that
    // left its size to a trailing descriptor would have 0 here and end the walk early, which the
    // count of entries below would show.
    at = extra_end + le32(bytes, at + 18);
  }
  EXPECT_EQ(entries, 6u);  // five package parts and the sheet
  EXPECT_EQ(bytes.find("PK\x06\x06"), std::string::npos) << "zip64 end record";
}

// Two writes of the same workbook give the same bytes whenever they run: every
// entry carries the same date (1980-01-01 00:00, the earliest a zip holds), in
// its local header and in the central directory.
TEST(WriterExactness, EntriesCarryOneFixedDateSoTheBytesDoNotDependOnTime) {
  WriteOptions options;
  options.properties = DocumentProperties{"Título", "Descripción"};
  const std::string bytes = write_workbook(hard_numbers(), options);
  constexpr std::uint32_t kLocalHeader = 0x04034b50;
  constexpr std::uint32_t kCentralHeader = 0x02014b50;
  constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
  std::size_t local = 0, central = 0;
  // Tries every offset instead of walking, so both kinds of header are found in one pass. 46 is
  // the fixed length of a central header, which keeps all the reads below inside the buffer.
  for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (le32(bytes, at) == kLocalHeader) {
      ++local;
      EXPECT_EQ(le16(bytes, at + 10), 0u);
      EXPECT_EQ(le16(bytes, at + 12), kDosDate);
    } else if (le32(bytes, at) == kCentralHeader) {
      ++central;
      // The central header has one more two-byte field near its start, so time and date lie two
      // bytes further on than in a local header.
      EXPECT_EQ(le16(bytes, at + 12), 0u);
      EXPECT_EQ(le16(bytes, at + 14), kDosDate);
    }
  }
  // The document properties add two parts to the six entries of the same book without them.
  EXPECT_EQ(local, 8u);  // seven package parts and the sheet
  EXPECT_EQ(central, 8u);
  // Equal bytes alone would prove little: zip times count in steps of two seconds, so two quick
  // writes could agree by chance. The field checks above cover that.
  EXPECT_EQ(write_workbook(hard_numbers(), options), bytes);
}

// openpyxl (as pandas reads workbooks) opens a written file and prints every
// cell as JSON: numbers in Python's shortest round-trip form, so they are
// compared bit for bit.
constexpr const char* kOpenpyxlDump = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
print(json.dumps({name: [list(row) for row in book[name].iter_rows(values_only=True)]
                  for name in book.sheetnames}, ensure_ascii=False))
)";

// Returns what the command prints on standard output, or nothing if the pipe cannot be opened.
// pclose comes after the last read because it waits for the command to end; a non-zero status
// marks the test as failed, yet the output is still returned.
std::string run_and_capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

TEST(WriterExactness, OpenpyxlSeesTheSameValues) {
  Workbook book = hard_numbers();
  Table texts("Textos");
  texts.set("Código", Column{Cell("017"), Cell(" con espacios "), Cell("a & b <c>"),
                             Cell("ñandú €"), Cell(), Cell(HUGE_VAL), Cell(-HUGE_VAL)});
  book.add("Textos", texts);
  // The process id in the name keeps parallel runs apart.
  const fs::path dir = fs::temp_directory_path() / ("brae-openpyxl-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "libro.xlsx";
  write_workbook_file(book, file);
  // The stream that writes this script is destroyed at the end of its statement, so the file is
  // flushed and closed before Python opens it.
  const std::string script = (dir / "dump.py").string();
  { std::ofstream(script) << kOpenpyxlDump; }
  const std::string json =
      run_and_capture("/usr/bin/python3 '" + script + "' '" + file.string() + "'");
  // Done before the first ASSERT, which would leave the test and the directory behind.
  fs::remove_all(dir);
  const test::JsonValue dump = test::JsonParser(json).parse();

  const test::JsonValue* numbers = dump.find("Cifras");
  ASSERT_NE(numbers, nullptr) << json;
  // One row more than the values: item 0 is the heading, so value r is at r + 1.
  ASSERT_EQ(numbers->items.size(), std::size(kHardDoubles) + 1);
  EXPECT_EQ(numbers->items[0].items[0].text, "Fracción");
  for (std::size_t r = 0; r < std::size(kHardDoubles); ++r) {
    SCOPED_TRACE(plain_text(Cell(kHardDoubles[r])));
    const test::JsonValue& got = numbers->items[r + 1].items[0];
    // Python may print a whole double such as 12.0 as 12, which the parser stores as an integer,
    // so both forms are brought to a double.
    const double value =
        got.type == test::JsonValue::Type::Int ? static_cast<double>(got.whole) : got.number;
    EXPECT_EQ(bits(value), bits(kHardDoubles[r])) << json;
  }
  for (std::size_t r = 0; r < std::size(kHardWholes); ++r) {
    SCOPED_TRACE(kHardWholes[r]);
    const test::JsonValue& got = numbers->items[r + 1].items[1];
    ASSERT_EQ(got.type, test::JsonValue::Type::Int);
    EXPECT_EQ(got.whole, kHardWholes[r]);
  }

  const test::JsonValue* words = dump.find("Textos");
  ASSERT_NE(words, nullptr) << json;
  // The heading and the seven cells; the two infinities arrive as texts.
  const std::vector<std::string> want = {
      "Código", "017", " con espacios ", "a & b <c>", "ñandú €", "", "inf", "-inf"};
  ASSERT_EQ(words->items.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r) {
    const test::JsonValue& got = words->items[r].items[0];
    // A blank cell arrives as a JSON null and not as a text, so it is checked by type.
    if (want[r].empty()) {
      EXPECT_TRUE(got.is_null()) << "fila " << r;
    } else {
      EXPECT_EQ(got.text, want[r]) << "fila " << r;
    }
  }
}

}  // namespace
}  // namespace brae::xlsx
