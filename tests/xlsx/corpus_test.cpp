// Workbooks saved by many programs (the corpus folder, BRAE_XLSX_CORPUS_DIR;
// this file is built only when the build found one):
// each is read and compared, sheet by sheet and cell by cell, with its
// <file>.expected.json, the reading the tool's rules give. The expected files
// come from a reader that misses part of what some files hold; those files
// are named below with what they hold instead. Every hostile or broken file
// must end in an Error that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "json_value.hpp"
#include "table/error.hpp"
#include "xlsx/cell_text.hpp"
#include "xlsx/excel_dates.hpp"
#include "xlsx/reader.hpp"

namespace brae::xlsx {
namespace {

namespace fs = std::filesystem;
using test::JsonValue;

const fs::path kCorpus = BRAE_XLSX_CORPUS_DIR;

// _xHHHH_ escapes that the expected reading leaves undecoded; the file holds
// the characters they stand for.
const std::set<std::string> kEscapesDecoded = {
    "calamine-has_x000D_.xlsx", "xlsxwriter-optimize06.xlsx", "sheetjs-formula_stress_test.xlsx"};
// Styles parts found through the relationships outside xl/, which the expected
// reading does not look for: their date cells are dates there, numbers in it.
const std::set<std::string> kDateStylesMissed = {"calamine-minimal_package.xlsx",
                                                 "sheetjs-wtf_path.xlsx"};
// Files the expected reading fails on or finds empty although they hold sheets.
const std::set<std::string> kReadBeyondExpected = {
    "poi-SimpleStrict.xlsx",                                // Strict namespaces (CorpusStrict)
    "excelize-CalcChain.xlsx",                              // part name case differs
    "phpspreadsheet-Zip-Windows-Directory-Separator.xlsx",  // backslashes in entry names
    "sheetjs-xlsx-stream-d-date-cell.xlsx",                 // rows numbered in single quotes
    "xlsxpopulate-styles-out.xlsx",                         // styles another reader rejects
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> corpus_files() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kCorpus, ec)) {
    if (entry.path().extension() == ".xlsx") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t code_points(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string utf8_prefix(std::string_view s, std::size_t points) {
  std::size_t i = 0, seen = 0;
  while (i < s.size() && seen < points) {
    ++i;
    while (i < s.size() && (s[i] & 0xC0) == 0x80)
      ++i;
    ++seen;
  }
  return std::string(s.substr(0, i));
}

// The expected text as this reader gives it: escapes decoded where kEscapesDecoded.
std::string expected_text(const std::string& text, bool decode) {
  if (!decode) return text;
  std::string out;
  append_unescaped(text, out);
  return out;
}

// The tool's cell for a tagged expected cell: booleans are the texts "True" and
// "False", date-times and times the texts "YYYY-MM-DD HH:MM:SS" and "HH:MM:SS".
std::string describe(const Cell& c) {
  switch (c.kind()) {
    case Kind::Empty:
      return "vacío";
    case Kind::Int:
      return "entero " + std::to_string(c.as_int());
    case Kind::Float:
      return "fracción " + plain_text(c);
    case Kind::Text:
      return "texto \"" + utf8_prefix(c.as_text(), 60) + "\"";
  }
  return "?";
}

struct Leniency {
  bool decode_escapes = false;
  bool date_styles_missed = false;
};

bool long_text_matches(const JsonValue& v, std::string_view got) {
  const JsonValue* len = v.find("len");
  const JsonValue* head = v.find("head");
  return len != nullptr && head != nullptr && utf8_prefix(got, 200) == head->text &&
         code_points(got) == static_cast<std::size_t>(len->whole);
}

std::string mismatch(const JsonValue& tag, const Cell& got, const Leniency& leniency) {
  if (tag.is_null()) return got.empty() ? "" : "esperaba vacío, leído " + describe(got);
  const auto& [key, v] = tag.members.front();
  const bool decode = leniency.decode_escapes;
  if (leniency.date_styles_missed && got.is_text() && (key == "i" || key == "f") &&
      v.type != JsonValue::Type::String && serial_date_text(v.number, false) == got.as_text()) {
    return "";
  }
  auto want_text = [&](const std::string& text) -> std::string {
    if (got.is_text() && got.as_text() == text) return "";
    return "esperaba texto \"" + utf8_prefix(text, 60) + "\", leído " + describe(got);
  };
  if (key == "i") {
    if (v.whole_overflow) {
      return got.is_float() && got.as_double() == v.number
                 ? ""
                 : "esperaba entero grande, leído " + describe(got);
    }
    return got.is_int() && got.as_int() == v.whole
               ? ""
               : "esperaba entero " + std::to_string(v.whole) + ", leído " + describe(got);
  }
  if (key == "f") {
    const double want = v.type == JsonValue::Type::String
                            ? (v.text == "Infinity" ? HUGE_VAL : -HUGE_VAL)
                            : v.number;
    return got.is_float() && got.as_double() == want
               ? ""
               : "esperaba fracción " + std::to_string(want) + ", leído " + describe(got);
  }
  if (key == "s") return want_text(expected_text(v.text, decode));
  if (key == "b") return want_text(v.boolean ? "True" : "False");
  if (key == "d") {
    std::string text = v.text;
    std::replace(text.begin(), text.end(), 'T', ' ');
    return want_text(text);
  }
  if (key == "t") return want_text(v.text);
  if (key == "S") {
    if (got.is_text() && long_text_matches(v, got.as_text())) return "";
    return "esperaba texto largo, leído " + describe(got);
  }
  return "etiqueta desconocida " + key;
}

std::string expected_name(const JsonValue& tag, std::size_t position) {
  if (tag.is_null()) return "Unnamed: " + std::to_string(position);
  const auto& [key, v] = tag.members.front();
  if (key == "s") return v.text;
  if (key == "i") return std::to_string(v.whole);
  if (key == "f") return plain_text(Cell::fraction(v.number));
  if (key == "b") return v.boolean ? "True" : "False";
  std::string text = v.text;
  std::replace(text.begin(), text.end(), 'T', ' ');
  return text;
}

void expect_reading(const Workbook& book, const JsonValue& expected, const Leniency& leniency) {
  std::vector<std::string> want_sheets;
  for (const auto& [name, sheet] : expected.members)
    want_sheets.push_back(name);
  ASSERT_EQ(book.sheet_names(), want_sheets);
  for (const auto& [name, sheet] : expected.members) {
    SCOPED_TRACE("hoja " + name);
    const Table& table = book.sheet(name);
    const JsonValue& columns = *sheet.find("columns");
    ASSERT_EQ(table.width(), columns.items.size());
    for (std::size_t c = 0; c < columns.items.size(); ++c) {
      const JsonValue& tag = columns.items[c];
      const std::string& got = table.columns()[c];
      if (!tag.is_null() && tag.members.front().first == "S") {
        EXPECT_TRUE(long_text_matches(tag.members.front().second, got)) << "columna " << c;
        continue;
      }
      EXPECT_EQ(got, expected_text(expected_name(tag, c), leniency.decode_escapes));
    }
    ASSERT_EQ(table.rows(), static_cast<std::size_t>(sheet.find("n_rows")->whole));
    ASSERT_EQ(table.width(), static_cast<std::size_t>(sheet.find("n_cols")->whole));
    const JsonValue& rows = *sheet.find("rows");
    int reported = 0;
    for (std::size_t r = 0; r < rows.items.size() && reported < 8; ++r) {
      for (std::size_t c = 0; c < table.width() && reported < 8; ++c) {
        const std::string problem = mismatch(rows.items[r].items[c], table.column(c)[r], leniency);
        if (problem.empty()) continue;
        ADD_FAILURE() << "fila " << r << ", columna \"" << table.columns()[c] << "\": " << problem;
        ++reported;
      }
    }
  }
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, ReadsAsExpectedOrFailsClearly) {
  const std::string file = GetParam();
  const fs::path path = kCorpus / file;
  const JsonValue expected = test::JsonParser(slurp(path.string() + ".expected.json")).parse();
  const bool expected_error = expected.find("error") != nullptr;

  if (kReadBeyondExpected.count(file) != 0) {
    const Workbook book = read_workbook_file(path);
    std::size_t columns = 0;
    for (std::size_t s = 0; s < book.size(); ++s)
      columns += book.at(s).width();
    EXPECT_GT(columns, 0u);
    return;
  }
  if (expected_error) {
    try {
      read_workbook_file(path);
      FAIL() << "se esperaba un error para " << file;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    return;
  }
  const Workbook book = read_workbook_file(path);
  expect_reading(book, expected,
                 Leniency{kEscapesDecoded.count(file) != 0, kDateStylesMissed.count(file) != 0});
  // The same bytes read from memory give the same workbook.
  const std::string bytes = slurp(path);
  const Workbook again = read_workbook_bytes(bytes, file);
  ASSERT_EQ(again.sheet_names(), book.sheet_names());
  for (std::size_t s = 0; s < book.size(); ++s) {
    EXPECT_EQ(again.at(s).columns(), book.at(s).columns());
    EXPECT_EQ(again.at(s).rows(), book.at(s).rows());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace brae::xlsx

namespace brae::xlsx {
namespace {

// A Strict OOXML workbook (other namespace addresses): the expected reading
// finds no sheet in it; it holds two.
TEST(CorpusStrict, StrictWorkbookReadsItsSheets) {
  const Workbook book = read_workbook_file(kCorpus / "poi-SimpleStrict.xlsx");
  ASSERT_EQ(book.sheet_names(), (std::vector<std::string>{"Sheet1", "Sheet Number 2"}));
  const Table& first = book.sheet("Sheet1");
  EXPECT_EQ(first.columns(), (std::vector<std::string>{"test", "Unnamed: 1", "1"}));
  ASSERT_EQ(first.rows(), 5u);
  EXPECT_TRUE(first["test"][0] == Cell("test 2"));
  EXPECT_TRUE(first["1"][0].is_int() && first["1"][0] == Cell(2));
  EXPECT_TRUE(first["1"][4] == Cell(6));
  const Table& second = book.sheet("Sheet Number 2");
  EXPECT_EQ(second.width(), 6u);
  ASSERT_EQ(second.rows(), 6u);
  EXPECT_TRUE(second["This is sheet 2"][0] == Cell("Stuff"));
  EXPECT_TRUE(second["This is sheet 2"][2] == Cell("1990-01-01 00:00:00"));
  EXPECT_TRUE(second["This is sheet 2"][5].is_int() && second["This is sheet 2"][5] == Cell(10));
  EXPECT_TRUE(second["Unnamed: 2"][5].is_float() && second["Unnamed: 2"][5] == Cell(3.0));
}

}  // namespace
}  // namespace brae::xlsx
