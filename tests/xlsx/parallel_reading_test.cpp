// Sheets read at once, each on a thread of its own: the workbook and the
// error are those of reading the sheets one after another (the first bad sheet
// in workbook order is named, whichever thread met its fault first), also
// when the process's thread budget has no thread to lend and when the limits
// shared by all the sheets are met. And parts whose zip entry lies about its
// inflated size or its CRC, which must be refused, never inflated past the
// size they declare.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "table/error.hpp"
#include "table/thread_budget.hpp"
#include "xlsx/reader.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

using test::SheetXml;
using test::workbook_parts;
using test::worksheet;

constexpr const char* kFile = "paralelo.xlsx";

// A sheet of `rows` rows under the header "n" and, when `bad` is not empty, a
// bad row after them (or before them when `bad_first`); `more` is added to
// every row after its cell.
std::string sheet_xml(std::size_t rows, const std::string& bad = "", bool bad_first = false,
                      const std::string& more = "") {
  std::string body = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>n</t></is></c></row>";
  std::size_t next = 2;
  const auto bad_row = [&] {
    body += "<row r=\"" + std::to_string(next) + "\">" + bad + "</row>";
    ++next;
  };
  if (!bad.empty() && bad_first) bad_row();
  for (std::size_t r = 0; r < rows; ++r, ++next) {
    body += "<row r=\"" + std::to_string(next) + "\"><c r=\"A" + std::to_string(next) + "\"><v>" +
            std::to_string(r) + "</v></c>" + more + "</row>";
  }
  if (!bad.empty() && !bad_first) bad_row();
  return worksheet(body);
}

std::string error_of(const std::string& bytes, const ReadOptions& options = {}) {
  try {
    read_workbook_bytes(bytes, kFile, options);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

constexpr const char* kBadNumber = "<c r=\"A9\"><v>uno</v></c>";

TEST(ParallelReading, NamesTheFirstBadSheetInWorkbookOrder) {
  // "Tarde" fails after a long sheet, "Pronto" (a larger part, read first) at
  // its start: a thread meets the later sheet's fault first.
  const std::string bytes = test::zip_bytes(workbook_parts({
      {"Buena", sheet_xml(1000)},
      {"Tarde", sheet_xml(20000, kBadNumber)},
      {"Pronto", sheet_xml(60000, kBadNumber, true)},
      {"Otra", sheet_xml(1000, kBadNumber)},
  }));
  std::set<std::string> messages;
  for (int round = 0; round < 20; ++round)
    messages.insert(error_of(bytes));
  ASSERT_EQ(messages.size(), 1u) << *messages.begin() << "\n" << *messages.rbegin();
  const std::string message = *messages.begin();
  EXPECT_NE(message.find("\"Tarde\""), std::string::npos) << message;
  EXPECT_NE(message.find("uno"), std::string::npos) << message;
}

TEST(ParallelReading, SameWorkbookAndErrorWithoutThreadsToLend) {
  const std::vector<SheetXml> sheets = {
      {"A", sheet_xml(3000)}, {"B", sheet_xml(5)}, {"C", sheet_xml(8000)}};
  const std::string good = test::zip_bytes(workbook_parts(sheets));
  const std::string bad = test::zip_bytes(workbook_parts(
      {{"A", sheet_xml(10)}, {"B", sheet_xml(3000, kBadNumber)}, {"C", sheet_xml(5, kBadNumber)}}));
  const Workbook at_once = read_workbook_bytes(good, kFile);
  const std::string error_at_once = error_of(bad);
  // Every thread of the budget taken: the sheets are read one after another.
  BorrowedThreads all(machine_cores());
  const Workbook alone = read_workbook_bytes(good, kFile);
  ASSERT_EQ(alone.sheet_names(), at_once.sheet_names());
  for (std::size_t s = 0; s < alone.size(); ++s) {
    ASSERT_EQ(alone.at(s).rows(), at_once.at(s).rows());
    for (std::size_t r = 0; r < alone.at(s).rows(); ++r) {
      ASSERT_TRUE(alone.at(s).column(0)[r] == at_once.at(s).column(0)[r]);
    }
  }
  EXPECT_EQ(alone.at(2).column(0)[7999], Cell(std::int64_t{7999}));
  EXPECT_EQ(error_of(bad), error_at_once);
  EXPECT_NE(error_at_once.find("\"B\""), std::string::npos) << error_at_once;
}

TEST(ParallelReading, TheWorkbookLimitNamesTheSheetWhereItIsMet) {
  // Each sheet alone fits in the limit, two of them do too, all three do not:
  // read one after another, the third meets the limit, at the same cell in
  // every round, whatever sheets the threads filled first.
  const std::string bytes = test::zip_bytes(workbook_parts({{"Uno", sheet_xml(20000)},
                                                            {"Dos", sheet_xml(20000)},
                                                            {"Tres", sheet_xml(20000)},
                                                            {"Cuatro", sheet_xml(20000)}}));
  ReadOptions options;
  options.memory_limit = 1'200'000;  // two and a half sheets of 20,000 cells
  std::set<std::string> messages;
  for (int round = 0; round < 10; ++round)
    messages.insert(error_of(bytes, options));
  ASSERT_EQ(messages.size(), 1u) << *messages.begin() << "\n" << *messages.rbegin();
  const std::string message = *messages.begin();
  EXPECT_NE(message.find("\"Tres\""), std::string::npos) << message;
  EXPECT_NE(message.find("MiB"), std::string::npos) << message;
}

TEST(ParallelReading, TheWorkbookLimitIsMetWhereOneSheetAfterAnotherMeetsIt) {
  // Rows with a text long enough to take a block of its own.
  const std::string text = "<c t=\"inlineStr\"><is><t>" + std::string(40, 'x') + "</t></is></c>";
  const std::string texts = sheet_xml(30000, "", false, text);
  const std::string small = sheet_xml(300, "", false, text);
  const std::string numbers = sheet_xml(20000);
  struct Case {
    const char* what;
    std::vector<SheetXml> sheets;
  };
  const Case cases[] = {
      {"a large first sheet, small ones after it",
       {{"Grande", texts}, {"P1", small}, {"P2", small}, {"P3", small}, {"P4", small}}},
      {"large sheets after small ones",
       {{"P1", small}, {"Numeros", numbers}, {"Grande", texts}, {"Otra", texts}, {"P2", small}}},
      {"a sheet with an error of its own after the large one",
       {{"Grande", texts}, {"Mala", sheet_xml(20000, kBadNumber)}, {"P1", small}}},
      {"a sheet with an error of its own before the large one",
       {{"P1", small}, {"Mala", sheet_xml(20000, kBadNumber)}, {"Grande", texts}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = test::zip_bytes(workbook_parts(c.sheets));
    // From a limit the first sheets cannot fill up to one all of them fit in.
    for (std::uint64_t limit = 100'000; limit <= 12'800'000; limit *= 2) {
      SCOPED_TRACE(limit);
      ReadOptions options;
      options.memory_limit = limit;
      std::string alone;
      {
        BorrowedThreads all(machine_cores());
        alone = error_of(bytes, options);
      }
      for (int round = 0; round < 4; ++round)
        ASSERT_EQ(error_of(bytes, options), alone);
    }
  }
}

// Sheets handed on as they are settled: in workbook order, each once, the
// tables of the whole read, and none from the first bad sheet on, whose error
// is the whole read's.
TEST(ParallelReading, SheetsAreHandedOnInOrderUpToTheFirstBadOne) {
  ReadOptions small;
  small.memory_limit = 1'200'000;  // two and a half sheets of 20,000 cells
  const struct {
    const char* what;
    std::vector<SheetXml> sheets;
    ReadOptions options;
    std::size_t handed;
  } cases[] = {
      {"every sheet good",
       {{"A", sheet_xml(3000)}, {"B", sheet_xml(5)}, {"C", sheet_xml(30000)}, {"D", sheet_xml(9)}},
       {},
       4},
      {"a bad sheet met last",
       {{"Buena", sheet_xml(1000)},
        {"Tarde", sheet_xml(20000, kBadNumber)},
        {"Pronto", sheet_xml(60000, kBadNumber, true)}},
       {},
       1},
      {"the workbook's limit",
       {{"Uno", sheet_xml(20000)}, {"Dos", sheet_xml(20000)}, {"Tres", sheet_xml(20000)}},
       small,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = test::zip_bytes(workbook_parts(c.sheets));
    const std::string error = error_of(bytes, c.options);
    for (int round = 0; round < 5; ++round) {
      std::vector<std::pair<std::size_t, Table>> handed;
      std::string met;
      try {
        read_workbook_bytes(bytes, kFile, c.options, [&](std::size_t sheet, Table table) {
          handed.emplace_back(sheet, std::move(table));
        });
      } catch (const Error& e) {
        met = e.what();
      }
      EXPECT_EQ(met, error);
      ASSERT_EQ(handed.size(), c.handed);
      // The sheets handed on, read alone, give the same tables.
      ReadOptions those = c.options;
      those.sheets.emplace();
      for (std::size_t s = 0; s < handed.size(); ++s) {
        EXPECT_EQ(handed[s].first, s);
        those.sheets->push_back(c.sheets[s].name);
      }
      const Workbook alone = read_workbook_bytes(bytes, kFile, those);
      for (std::size_t s = 0; s < handed.size(); ++s) {
        const Table& table = handed[s].second;
        EXPECT_EQ(table.name(), c.sheets[s].name);
        ASSERT_EQ(table.rows(), alone.at(s).rows());
        for (std::size_t r = 0; r < table.rows(); ++r)
          ASSERT_TRUE(table.column(0)[r] == alone.at(s).column(0)[r]);
      }
    }
  }
}

// ---- parts that lie about themselves ------------------------------------------

// Replaces, in the local header and in the central directory entry of the
// zip's entry `name`, the 4-byte field at `local_offset` / `central_offset`.
void patch_entry(std::string& zip, const std::string& name, std::size_t local_offset,
                 std::size_t central_offset, std::uint32_t value) {
  const auto patch = [&](std::string_view signature, std::size_t name_at, std::size_t field) {
    std::size_t at = 0;
    for (;;) {
      at = zip.find(signature, at);
      ASSERT_NE(at, std::string::npos) << name;
      if (zip.compare(at + name_at, name.size(), name) == 0) break;
      ++at;
    }
    for (int b = 0; b < 4; ++b)
      zip[at + field + b] = static_cast<char>((value >> (8 * b)) & 0xFF);
  };
  patch(std::string_view("PK\x03\x04", 4), 30, local_offset);
  patch(std::string_view("PK\x01\x02", 4), 46, central_offset);
}

constexpr std::size_t kLocalCrc = 14, kCentralCrc = 16;
constexpr std::size_t kLocalSize = 22, kCentralSize = 24;
constexpr std::size_t kLocalStored = 18, kCentralStored = 20;

// The 4-byte field at `offset` of the central directory entry of `part`.
std::uint32_t central_field(const std::string& zip, const std::string& part, std::size_t offset) {
  std::size_t entry = 0;
  for (entry = zip.find(std::string_view("PK\x01\x02", 4)); entry != std::string::npos;
       entry = zip.find(std::string_view("PK\x01\x02", 4), entry + 1)) {
    if (zip.compare(entry + 46, part.size(), part) == 0) break;
  }
  EXPECT_NE(entry, std::string::npos);
  std::uint32_t field = 0;
  if (entry != std::string::npos) std::memcpy(&field, zip.data() + entry + offset, 4);
  return field;
}

TEST(ParallelReading, PartsLyingAboutTheirSizeOrCrcAreRefused) {
  const std::string part = "xl/worksheets/hoja_1.xml";
  const std::string small = sheet_xml(50);
  // Larger than a part inflated whole: it is inflated as it is read.
  const std::string large =
      sheet_xml(900'000, "", false, "<c t=\"inlineStr\"><is><t>una fila más</t></is></c>");
  ASSERT_GT(large.size(), std::size_t{64} << 20);
  struct Case {
    const char* what;
    const std::string* xml;
    std::size_t local, central;
    std::int64_t change;  // of the size, the stored size or the CRC
    const char* message_has;
  };
  const Case cases[] = {
      {"declares fewer bytes than it holds", &small, kLocalSize, kCentralSize, -100,
       "más bytes de los que declara"},
      {"declares more bytes than it holds", &small, kLocalSize, kCentralSize, +100,
       "menos datos de los que declara"},
      // So large a size that the part is inflated as it is read.
      {"declares far more bytes than it holds", &small, kLocalSize, kCentralSize, 100 << 20,
       "menos datos de los que declara"},
      {"declares no bytes at all", &small, kLocalSize, kCentralSize, -std::int64_t(small.size()),
       "más bytes de los que declara"},
      {"a wrong CRC", &small, kLocalCrc, kCentralCrc, +1, "CRC"},
      {"a large part declaring fewer bytes", &large, kLocalSize, kCentralSize, -1000,
       "más bytes de los que declara"},
      {"a large part declaring more bytes", &large, kLocalSize, kCentralSize, +1000,
       "menos datos de los que declara"},
      {"a large part with a wrong CRC", &large, kLocalCrc, kCentralCrc, +1, "CRC"},
      // Its stored bytes are taken a piece at a time: the claim is refused
      // before any of them is read, as for a part taken whole.
      {"a large part claiming more stored bytes than the zip holds", &large, kLocalStored,
       kCentralStored, 1 << 30, "no se puede leer la parte"},
      {"a small part claiming more stored bytes than the zip holds", &small, kLocalStored,
       kCentralStored, 1 << 30, "no se puede leer la parte"},
      // Its inflater runs out of stored bytes before the data's last block.
      {"a large part whose stored bytes end before its data", &large, kLocalStored, kCentralStored,
       -1000, "no se puede descomprimir la parte"},
      {"a small part whose stored bytes end before its data", &small, kLocalStored, kCentralStored,
       -10, "no se puede descomprimir la parte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string zip = test::zip_bytes(workbook_parts({{"Hoja1", *c.xml}}));
    const std::string good = error_of(zip);
    ASSERT_EQ(good, "");
    std::uint32_t field = 0;
    if (c.local == kLocalSize) {
      field = static_cast<std::uint32_t>(static_cast<std::int64_t>(c.xml->size()) + c.change);
    } else {
      // The CRC or the stored size as the zip holds it, changed.
      field = central_field(zip, part, c.central) + static_cast<std::uint32_t>(c.change);
    }
    patch_entry(zip, part, c.local, c.central, field);
    const std::string message = error_of(zip);
    EXPECT_NE(message.find(kFile), std::string::npos) << message;
    EXPECT_NE(message.find(part), std::string::npos) << message;
    EXPECT_NE(message.find(c.message_has), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace brae::xlsx
