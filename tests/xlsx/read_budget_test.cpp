// The memory budget of a workbook's read: sparse sheets whose few cells span a
// huge table, sheets that fit one by one but not together, and long distinct
// texts (in cells or shared) are refused with a message naming the file, where
// the read had got to and the limit, before the memory is taken; a text shared
// by many cells counts once, and the tallest sheet the format allows passes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>

#include "table/error.hpp"
#include "xlsx/reader.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

using test::workbook_parts;
using test::worksheet;

constexpr const char* kFile = "prueba.xlsx";
constexpr std::size_t kLongText = 32'767;  // the longest text a spreadsheet cell holds

std::vector<std::string> sheet_names(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i)
    names.push_back("Hoja" + std::to_string(i));
  return names;
}

// A text of `length` letters that deflates about thirtyfold, as real texts do
// and below what the reader takes for a zip bomb: a letter of its own every 64.
std::string varied_text(std::size_t length, std::uint32_t seed) {
  std::string text(length, 'x');
  for (std::size_t i = 0; i < length; i += 64) {
    seed = seed * 1664525u + 1013904223u;
    text[i] = static_cast<char>('a' + (seed >> 24) % 26);
  }
  return text;
}

// `count` distinct texts of kLongText characters.
std::vector<std::string> long_texts(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i)
    texts.push_back(varied_text(kLongText, static_cast<std::uint32_t>(i)));
  return texts;
}

std::string inline_texts_sheet(const std::vector<std::string>& texts) {
  std::string rows;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + texts[i] +
            "</t></is></c></row>";
  }
  return worksheet(rows);
}

// Cells A1.. each using the shared string of index `index_of(row)`.
std::string shared_texts_workbook(const std::vector<std::string>& texts, std::size_t cells,
                                  const std::function<std::size_t(std::size_t)>& index_of) {
  std::string shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const std::string& text : texts)
    shared += "<si><t>" + text + "</t></si>";
  shared += "</sst>";
  std::string rows;
  for (std::size_t i = 0; i < cells; ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(index_of(i)) +
            "</v></c></row>";
  }
  return test::zip_bytes(workbook_parts({{"Hoja1", worksheet(rows)}}, shared));
}

struct BudgetCase {
  const char* what;
  std::function<std::string()> bytes;
  std::uint64_t limit;
  //! Parts of the refusal; none when the workbook is read.
  std::vector<std::string> refusal_has;
};

TEST(ReadBudget, RefusesWhatWouldPassTheLimitAndReadsWhatFits) {
  const BudgetCase cases[] = {
      {"twelve sparse sheets, A1 and CQ1048576 each",
       [] { return test::sparse_workbook(sheet_names(12), "CQ", 1'048'576); },
       kMaxWorkbookBytes,
       {"\"Hoja1\" (1048576 filas por 95 columnas)", "1024 MiB"}},
      {"two sheets that fit one by one but not together",
       [] { return test::sparse_workbook(sheet_names(2), "A", 150'000); },
       4 << 20,
       {"al llegar a la celda A150000 de la hoja \"Hoja2\"", "4 MiB"}},
      {"one of those sheets alone",
       [] { return test::sparse_workbook(sheet_names(1), "A", 150'000); },
       4 << 20,
       {}},
      {"distinct long texts in the cells",
       [] {
         return test::zip_bytes(workbook_parts({{"Hoja1", inline_texts_sheet(long_texts(300))}}));
       },
       8 << 20,
       {"al llegar a la celda A2", "de la hoja \"Hoja1\"", "8 MiB"}},
      {"distinct long shared texts",
       [] { return shared_texts_workbook(long_texts(300), 300, [](std::size_t i) { return i; }); },
       8 << 20,
       {"con las cadenas compartidas de la parte \"xl/sharedStrings.xml\"", "8 MiB"}},
      {"one long shared text in twenty thousand cells",
       [] { return shared_texts_workbook(long_texts(1), 20'000, [](std::size_t) { return 0; }); },
       8 << 20,
       {}},
      {"one shared text longer than the limit",
       [] {
         return shared_texts_workbook({varied_text(3 << 20, 7)}, 1, [](std::size_t) { return 0; });
       },
       2 << 20,
       {"cadenas compartidas", "2 MiB"}},
      {"the tallest sheet, its last row the only one with a value",
       [] { return test::sparse_workbook(sheet_names(1), "A", 1'048'576); },
       kMaxWorkbookBytes,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadOptions options;
    options.memory_limit = c.limit;
    const std::string bytes = c.bytes();
    try {
      const Workbook book = read_workbook_bytes(bytes, kFile, options);
      EXPECT_TRUE(c.refusal_has.empty()) << "se esperaba un error";
      EXPECT_FALSE(book.empty());
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_FALSE(c.refusal_has.empty()) << message;
      EXPECT_EQ(message.rfind("El archivo \"prueba.xlsx\" es demasiado grande para leerlo: ", 0),
                0u)
          << message;
      for (const auto& part : c.refusal_has)
        EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
  // Refused before they were allocated: the sparse sheets alone would take 19 GB.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 2L << 20) << "KiB";
}

}  // namespace
}  // namespace brae::xlsx
