// The writer: what it writes reads back equal (sheets, header, kinds and
// values of cells); row labels; infinite values; the format's limits refused
// with an Error before a damaged file exists; no temporary file left behind;
// the same workbook when the process has no thread to lend the deflater; sheets
// written ahead one by one make the same file and meet the same refusals; the
// workbook in memory is the file written to disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "table/error.hpp"
#include "table/thread_budget.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/scratch.hpp"
#include "xlsx/writer.hpp"

namespace brae::xlsx {
namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh working directory, so the scratch directory it
// uses is its own.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("brae-writer-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored first: a process left standing in a removed directory could
    // not ask for its current path, and the next SetUp does that.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Counts what is left in the scratch directory; one that was never made counts as 0. The {} is
  // the end iterator.
  std::size_t scratch_files() const {
    const fs::path scratch = dir_ / kCacheDirName;
    if (!fs::exists(scratch)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch), {}));
  }
  fs::path old_, dir_;
};

// The ASSERTs leave only this helper, so the calling test goes on after a mismatch of shape. They
// also keep the indexes below within range.
void expect_same_table(const Table& got, const Table& want) {
  ASSERT_EQ(got.columns(), want.columns());
  ASSERT_EQ(got.rows(), want.rows());
  for (std::size_t c = 0; c < want.width(); ++c) {
    for (std::size_t r = 0; r < want.rows(); ++r) {
      const Cell& g = got.column(c)[r];
      const Cell& w = want.column(c)[r];
      EXPECT_TRUE(g.kind() == w.kind() && g == w)
          << want.columns()[c] << " fila " << r << ": " << plain_text(g) << " / " << plain_text(w);
    }
  }
}

Table sample_table() {
  Table t("Datos");
  t.set("Código", Column{Cell("017"), Cell("N4L93"), Cell(" con espacios "), Cell("ñandú €")});
  t.set("Entero", Column{Cell(1), Cell(-2), Cell(9007199254740992LL), Cell(0)});
  // The empty cell makes the column read back as fractions, so 12.0 keeps its kind; "Entero" has
  // no gap and stays whole.
  t.set("Fracción", Column{Cell(0.1), Cell(), Cell(-1e-300), Cell(12.0)});
  t.set("Mezcla", Column{Cell(3), Cell("x"), Cell(), Cell(2.5)});
  // 32767 characters is the longest text a cell takes; the refusal test below uses one more.
  t.set("Largo",
        Column{Cell(std::string(32767, 'a')), Cell(std::string(20000, 'b') + "é"), Cell(), Cell()});
  return t;
}

TEST_F(Writer, RoundTripKeepsSheetsHeadersKindsAndValues) {
  Workbook book;
  book.add("Datos", sample_table());
  Table second("Hoja 2");
  second.set("a", Column{Cell(1), Cell(2)});
  book.add("Hoja 2", second);
  // A sheet with a heading and no rows must keep its column name.
  book.add("Vacía", Table("Vacía", {"solo encabezado"}));

  const std::string bytes = write_workbook(book);
  const Workbook back = read_workbook_bytes(bytes, "ida_y_vuelta.xlsx");
  ASSERT_EQ(back.sheet_names(), book.sheet_names());
  expect_same_table(back.sheet("Datos"), book.sheet("Datos"));
  expect_same_table(back.sheet("Hoja 2"), second);
  EXPECT_EQ(back.sheet("Vacía").columns(), (std::vector<std::string>{"solo encabezado"}));
  EXPECT_EQ(back.sheet("Vacía").rows(), 0u);
  EXPECT_EQ(scratch_files(), 0u);
}

// A sheet of several deflate blocks, written while other work holds every
// thread of the budget: the writer makes each block itself, in order.
TEST_F(Writer, WithNoThreadToBorrowTheSheetIsDeflatedOnTheCallingThread) {
  Table t("Largo");
  Column codes, values;
  // 50,000 rows, with codes that repeat every 977 rows.
  for (long long i = 0; i < 50000; ++i) {
    codes.push_back(Cell("UC" + std::to_string(i % 977)));
    values.push_back(Cell(i * 3));
  }
  t.set("Código", std::move(codes));
  t.set("Valor", std::move(values));
  Workbook book;
  book.add("Largo", t);

  const std::string with_threads = write_workbook(book);
  std::string alone;
  {
    // Holds the threads until the end of this scope. The number lent is one below the number of
    // cores, as the calling thread is not borrowed; the ASSERT makes sure that the second write
    // really finds none free.
    const BorrowedThreads everything(machine_cores());
    ASSERT_EQ(threads_lent(), machine_cores() - 1);
    alone = write_workbook(book);
  }
  EXPECT_EQ(threads_lent(), 0u);
  // Each result is compared with the table and not with the other, so the two files need not have
  // equal bytes.
  expect_same_table(read_workbook_bytes(alone, "solo.xlsx").sheet("Largo"), t);
  expect_same_table(read_workbook_bytes(with_threads, "hilos.xlsx").sheet("Largo"), t);
}

// The workbook written sheet by sheet ahead, then put together.
std::string written_ahead(const Workbook& book, const WriteOptions& options = {}) {
  std::vector<WrittenSheet> sheets;
  for (std::size_t s = 0; s < book.size(); ++s) {
    const SheetLook* look = s < options.sheets.size() ? &options.sheets[s] : nullptr;
    sheets.push_back(write_sheet(book.sheet_names()[s], book.at(s), look, options));
  }
  return write_workbook(std::move(sheets), options);
}

// A sheet long enough to be deflated in several blocks: repeated codes and
// values with long fractions.
Table long_sheet(long long rows, int divisor) {
  Table large("Largo");
  Column codes, values;
  for (long long i = 0; i < rows; ++i) {
    codes.push_back(Cell("UC" + std::to_string(i % 977)));
    values.push_back(Cell(static_cast<double>(i) / divisor));
  }
  large.set("Código", std::move(codes));
  large.set("Valor", std::move(values));
  return large;
}

// With labels, the header look, sheet looks and properties; a sheet of several
// deflate blocks written ahead with and without threads to borrow; an empty
// sheet; a sheet beyond the looks given.
TEST_F(Writer, SheetsWrittenAheadMakeTheSameFileAsTheWholeWorkbook) {
  Workbook book;
  book.add("Datos", sample_table());
  book.add("Largo", long_sheet(50000, 7));
  book.add("Vacía", Table("Vacía", {"solo encabezado"}));
  book.add("Sin aspecto", sample_table());

  WriteOptions options;
  options.row_labels = true;
  options.header_look = true;
  options.properties = DocumentProperties{"Título", "Descripción"};
  options.sheets.push_back(
      {{{NumberFormat::Whole}, {NumberFormat::TwoDecimalsGrouped}}, 1, 1, true});
  options.sheets.push_back({{{NumberFormat::General, true}, {NumberFormat::UpToFourDecimals}}});
  options.sheets.push_back({});

  const std::string whole = write_workbook(book, options);
  EXPECT_EQ(written_ahead(book, options), whole);
  EXPECT_EQ(written_ahead(book), write_workbook(book));
  {
    const BorrowedThreads everything(machine_cores());
    EXPECT_EQ(written_ahead(book, options), whole);
  }
}

TEST_F(Writer, RowLabelsAndInfiniteValues) {
  Table t("T");
  t.set("v", Column{Cell(HUGE_VAL), Cell(-HUGE_VAL), Cell(1.5)});
  // Labels out of order, so that row numbers written in their place would be noticed.
  t.set_labels({7, 3, 10});
  Workbook book;
  book.add("T", t);
  WriteOptions options;
  options.row_labels = true;
  const Table back = read_workbook_bytes(write_workbook(book, options), "x.xlsx").sheet("T");
  // The labels become the first column and push "v" to the second. "Unnamed: 0" is the name pandas
  // gives to a column with a blank heading.
  ASSERT_EQ(back.columns(), (std::vector<std::string>{"Unnamed: 0", "v"}));
  EXPECT_TRUE(back.column(0)[0] == Cell(7) && back.column(0)[2] == Cell(10));
  // The format has no infinite number, so these come back as texts.
  EXPECT_TRUE(back["v"][0] == Cell("inf"));
  EXPECT_TRUE(back["v"][1] == Cell("-inf"));
  EXPECT_TRUE(back["v"][2] == Cell(1.5));
}

TEST_F(Writer, WritesAFileInPlaceOfTheOldOne) {
  const fs::path target = dir_ / "salida.xlsx";
  { std::ofstream(target) << "viejo"; }
  Workbook book;
  book.add("Datos", sample_table());
  write_workbook_file(book, target);
  expect_same_table(read_workbook_file(target).sheet("Datos"), sample_table());
  // Mode 0644: a result that kept the owner-only mode usual for temporary files would fail here.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // Only the target and the scratch directory may remain, so a temporary file left beside the
  // target shows up.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_TRUE(entry.path() == target || entry.path().filename() == kCacheDirName)
        << "archivo de más: " << entry.path();
  }
  EXPECT_EQ(scratch_files(), 0u);
}

// The archive written in memory is byte for byte the one libzip writes into a
// file of its own (whose entries' headers it goes back to complete once each
// sheet is written), whether sheets are written with the workbook or ahead.
TEST_F(Writer, TheWorkbookInMemoryIsTheFileLibzipWrites) {
  Workbook book;
  book.add("Datos", sample_table());
  book.add("Largo", long_sheet(60000, 3));
  WriteOptions options;
  options.properties = DocumentProperties{"Título", "Descripción"};
  const fs::path target = dir_ / "libro.xlsx";
  write_workbook_file(book, target, options);
  std::ifstream in(target, std::ios::binary);
  const std::string on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(on_disk.size(), 100'000u);
  EXPECT_TRUE(write_workbook(book, options) == on_disk);
  EXPECT_TRUE(written_ahead(book, options) == on_disk);
}

struct RefusedCase {
  const char* what;
  // A function and not a finished book, so each large table is built in its turn and freed before
  // the next.
  std::function<Workbook()> book;
  // Every fragment has to appear in the message of the error.
  std::vector<std::string> message_has;
};

Workbook one_sheet(const std::string& name, Table table) {
  Workbook book;
  book.add(name, std::move(table));
  return book;
}

TEST_F(Writer, RefusesWhatAnXlsxCannotHoldAndLeavesNoFile) {
  const RefusedCase cases[] = {
      {"text longer than a cell",
       [] {
         Table t("T");
         t.set("a", Column{Cell("x"), Cell(std::string(32768, 'z'))});
         return one_sheet("T", t);
       },
       {"A3", "\"T\"", "32768"}},
      {"too many rows",
       [] {
         Table t("T");
         t.set("a", Column(1'048'576));
         return one_sheet("T", t);
       },
       {"1048576", "filas"}},
      {"too many columns",
       [] {
         Table t("T");
         for (int c = 0; c < 16385; ++c)
           t.set("c" + std::to_string(c), Column{});
         return one_sheet("T", t);
       },
       {"16385", "columnas"}},
      {"sheet name too long", [] { return one_sheet(std::string(32, 'h'), Table()); }, {"31"}},
      {"forbidden character", [] { return one_sheet("a/b", Table()); }, {"\"/\""}},
      {"leading apostrophe", [] { return one_sheet("'a", Table()); }, {"apóstrofo"}},
      {"empty name", [] { return one_sheet("", Table()); }, {"nombre"}},
      {"repeated name",
       [] {
         Workbook book;
         book.add("Hoja", Table());
         book.add("HOJA", Table());
         return book;
       },
       {"\"HOJA\"", "repite"}},
  };
  const fs::path target = dir_ / "salida.xlsx";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Workbook book = c.book();
    try {
      write_workbook_file(book, target);
      ADD_FAILURE() << "se esperaba un error";
    } catch (const Error& e) {
      for (const auto& part : c.message_has) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
      }
    }
    EXPECT_THROW(write_workbook(book), Error);
    try {
      written_ahead(book);
      ADD_FAILURE() << "se esperaba un error al escribir las hojas de antemano";
    } catch (const Error& e) {
      for (const auto& part : c.message_has) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
      }
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(scratch_files(), 0u);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_EQ(entry.path().filename(), kCacheDirName) << "archivo de más: " << entry.path();
    }
  }
}

TEST_F(Writer, ScratchDirectoryIsPrivate) {
  const fs::path scratch = scratch_directory(dir_);
  EXPECT_EQ(scratch, dir_ / kCacheDirName);
  EXPECT_EQ(fs::status(scratch).permissions() & fs::perms::all, fs::perms::owner_all);
  // Opens the directory to everyone; the next call must close it again and not just accept a
  // directory that exists.
  fs::permissions(scratch, fs::perms::all);
  scratch_directory(dir_);
  EXPECT_EQ(fs::status(scratch).permissions() & fs::perms::all, fs::perms::owner_all);
  // Removes only an empty directory, and makes room for the link.
  fs::remove(scratch);
  // The link leads to a real directory, yet it must be refused and not followed.
  fs::create_directory_symlink(dir_, scratch);
  EXPECT_THROW(scratch_directory(dir_), Error);
}

}  // namespace
}  // namespace brae::xlsx
