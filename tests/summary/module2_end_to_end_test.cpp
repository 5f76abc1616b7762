// Module 2 from a valued inventory file to the written summary: the workbook is
// written to disk as module 1 would leave it (a UC sheet without rows left
// out), read back as an upload, summed, and the summary compared by content.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "error_of.hpp"
#include "reference/parameters.hpp"
#include "summary/summary.hpp"
#include "summary_fixtures.hpp"
#include "table/error.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"
#include "xlsx/zip_fixture.hpp"

namespace brae::summary {
namespace {

using ::testing::HasSubstr;
using testing::kEmpty;
using testing::make_table;

// Rows built on these columns are positional, so the order here is the order of the cells in each
// row below. The exit year stands second to last and the summed value last.
const std::vector<std::string> kUnitColumns = {
    "IUA ajustado", "Tipo Inventario",       "Unidad Constructiva",  "NT",
    "Categoria",    "Año entrada operación", "Año salida operación", "ValorReconocido"};

// Gives each test a folder of its own. The process id keeps two runs at the same time apart, and
// the test name keeps the tests of one run apart, so no test reads a workbook that another one
// wrote.
class Module2EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("brae_module2_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  // Also runs after a fatal assertion has ended the test body early, so the written workbooks do
  // not pile up in the temporary directory.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Reads in binary mode, since a workbook is a zip archive and any newline translation would
  // damage it. A file that cannot be opened gives an empty string here, not an error.
  std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path folder_;
};

//! A valued inventory as module 1 writes it, without "formato5_UC_compensaciones".
Workbook valued_inventory() {
  Workbook valued;
  valued.add("formato2_basicaSE",
             make_table("formato2_basicaSE", {"IUS", "Tipo Inventario", "Año entrada operación"},
                        {{"0001", "INVA", 2018}, {"0002", kEmpty, kEmpty}}));
  valued.add("formato3_basicaLineas",
             make_table("formato3_basicaLineas", {"IUL", "Tipo Inventario"}, {{"0007", "BRAFO"}}));
  // T1 stands at level 10 and is split: 1000 x 0.6 = 600 for level 3 and 1000 x 0.4 = 400 for
  // level 2. T2 stays whole at level 3, so INVA_N3 holds 600 + 50 = 650 in category 1.
  valued.add("formato4_UC_transformadores",
             make_table("formato4_UC_transformadores",
                        {"IUA ajustado", "Tipo Inventario", "NT", "Categoria",
                         "Año entrada operación", "Nivel baja 1", "Nivel baja 2",
                         "FactorSecundarioVerif", "FactorTerciarioVerif", "ValorReconocido"},
                        {{"T1", "INVA", 10, 1, 2020, 3, 2, 0.6, 0.4, 1000},
                         {"T2", "INVA", 3, 1, 2020, kEmpty, kEmpty, kEmpty, kEmpty, 50}}));
  // Every unit sheet but formato5 first gets columns without rows. Three of them are added again
  // below with rows, and the expected sums rest on the later table taking the place of the empty
  // one.
  for (const char* sheet :
       {"formato6_UC_SE", "formato7_UC_lineas", "formato8_UC_eq_linea", "formato9_UC_equipos_SE",
        "formato10_CC", "formato11_trafos_N1", "formato12_redes_N1"}) {
    valued.add(sheet, Table(sheet, kUnitColumns));
  }
  // These rows do two jobs: they are summed themselves, and their levels 3 and 4 are the ones the
  // control centre below is spread over.
  valued.add("formato6_UC_SE", make_table("formato6_UC_SE", kUnitColumns,
                                          {{"S1", "INVA", "N3S1", 3, 3, 2021, kEmpty, 10},
                                           {"S2", "INVTR", "N4S2", 4, 5, 2022, kEmpty, 7}}));
  // One edge case per row: L1 has a year before the first year column and gets a column "2017", L2
  // has a category outside 1 to 12 and gets a row of its own, L3 is dated by its exit year 2018
  // and lands in "Año1", and L4 has no exit year, so its 999 may appear nowhere.
  valued.add("formato7_UC_lineas", make_table("formato7_UC_lineas", kUnitColumns,
                                              {{"L1", "INVTR", "N2L1", 2, 7, 2017, kEmpty, 25.5},
                                               {"L2", "INVTR", "N2L2", 2, 0, 2019, kEmpty, 4},
                                               {"L3", "BRAFO", "N2L3", 2, 8, 2001, 2018, 300},
                                               {"L4", "BRAFO", "N2L4", 2, 8, 2001, kEmpty, 999}}));
  // The level 0 of the row itself is not used: 90 is shared by levels 4 and 3, which gives 45 each
  // in category 10.
  valued.add("formato10_CC", make_table("formato10_CC", kUnitColumns,
                                        {{"C1", "INVA", "N0C1", 0, 10, 2024, kEmpty, 90}}));
  return valued;
}

TEST_F(Module2EndToEnd, ValuedWorkbookFileGivesTheTwelveSummarySheets) {
  const std::filesystem::path input = folder_ / "OR_BRAE_activos_valorados.xlsx";
  xlsx::write_workbook_file(valued_inventory(), input);

  std::ostringstream out;
  const std::string summary_bytes =
      summarize_upload(bytes_of(input), "OR_BRAE_activos_valorados.xlsx", out).bytes;
  EXPECT_THAT(out.str(), HasSubstr("Hoja a procesar -----> formato5_UC_compensaciones\n"
                                   "Advertencia: el archivo no tiene la hoja "
                                   "formato5_UC_compensaciones; se toma como vacía.\n"));

  const Workbook summary = xlsx::read_workbook_bytes(summary_bytes, "resumen.xlsx");
  EXPECT_NE(test::part_text(summary_bytes, "docProps/core.xml")
                .find("Inventario valorado: OR_BRAE_activos_valorados.xlsx (SHA-256 " +
                      reference::sha256_hex(bytes_of(input)).substr(0, 12) + ")"),
            std::string::npos);
  const std::vector<std::string> sheets = {"INVA_N1",  "INVA_N2",  "INVA_N3",  "INVA_N4",
                                           "INVTR_N1", "INVTR_N2", "INVTR_N3", "INVTR_N4",
                                           "BRAFO_N1", "BRAFO_N2", "BRAFO_N3", "BRAFO_N4"};
  ASSERT_EQ(summary.sheet_names(), sheets);
  const std::vector<std::string> years = {"Categoria", "Año1", "Año2", "Año3",
                                          "Año4",      "Año5", "Año6", "Año7"};

  // Each sheet as expected, cell by cell: categories first, then the values of
  // the year columns; unnamed cells are 0, kEmpty marks an empty cell.
  struct Sheet {
    const char* name;
    std::vector<std::string> extra_columns;
    std::vector<std::pair<int, std::vector<std::pair<std::string, Cell>>>> values;
    std::vector<int> categories;
  };
  std::vector<int> standard = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<int> with_zero = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Sheet expected[] = {
      {"INVA_N2", {}, {{1, {{"Año2", 400.0}}}}, standard},
      {"INVA_N3",
       {},
       {{1, {{"Año2", 650.0}}}, {3, {{"Año3", 10}}}, {10, {{"Año6", 45.0}}}},
       standard},
      {"INVA_N4", {}, {{10, {{"Año6", 45.0}}}}, standard},
      {"INVTR_N2", {"2017"}, {{0, {{"Año1", 4}}}, {7, {{"2017", 25.5}}}}, with_zero},
      {"INVTR_N4", {}, {{5, {{"Año4", 7}}}}, standard},
      {"BRAFO_N2", {}, {{8, {{"Año1", 300}}}}, standard},
  };

  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    const Table& table = summary.sheet(name);
    const Sheet* special = nullptr;
    for (const Sheet& sheet : expected) {
      if (name == sheet.name) special = &sheet;
    }
    std::vector<std::string> columns = years;
    if (special)
      columns.insert(columns.end(), special->extra_columns.begin(), special->extra_columns.end());
    ASSERT_EQ(table.columns(), columns);
    const std::vector<int>& categories = special ? special->categories : standard;
    ASSERT_EQ(table.rows(), categories.size());
    for (std::size_t row = 0; row < table.rows(); ++row) {
      const int category = categories[row];
      EXPECT_EQ(table.at(row, "Categoria"), Cell(category));
      const bool added_row = category < 1 || category > 12;
      for (const std::string& column : columns) {
        if (column == "Categoria") continue;
        const bool added_column = column.rfind("Año", 0) != 0;
        Cell want = added_row || added_column ? kEmpty : Cell(0);
        if (special) {
          for (const auto& [at, cells] : special->values) {
            if (at != category) continue;
            for (const auto& [col, value] : cells) {
              if (col == column) want = value;
            }
          }
        }
        SCOPED_TRACE("category " + std::to_string(category) + ", " + column);
        const Cell& got = table.at(row, column);
        if (want.empty()) {
          EXPECT_TRUE(got.empty()) << plain_text(got);
        } else {
          ASSERT_TRUE(got.is_number()) << plain_text(got);
          EXPECT_NEAR(got.as_double(), want.as_double(), 1e-9);
        }
      }
    }
  }
}

// The upload is read while its digest is taken: the sheets of the eleven it
// has, as a plain reading of it gives them, the digest of its bytes, and a
// broken upload's failure is the reading's own.
TEST_F(Module2EndToEnd, UploadIsReadWithTheDigestOfItsBytes) {
  const std::filesystem::path input = folder_ / "OR_BRAE_activos_valorados.xlsx";
  Workbook written = valued_inventory();
  written.add("Notas", make_table("Notas", {"nota"}, {{"no es del inventario"}}));
  xlsx::write_workbook_file(written, input);
  const std::string upload = bytes_of(input);
  xlsx::ReadOptions plain_options;
  plain_options.memory_limit = xlsx::kMaxValuedWorkbookBytes;
  const Workbook plain =
      xlsx::read_workbook_bytes(upload, "OR_BRAE_activos_valorados.xlsx", plain_options);

  const ReadValuedUpload read = read_valued_upload(upload, "OR_BRAE_activos_valorados.xlsx");
  EXPECT_EQ(read.file.name, "OR_BRAE_activos_valorados.xlsx");
  EXPECT_EQ(read.file.sha256_hex, reference::sha256_hex(upload));
  std::vector<std::string> eleven_present;
  for (const std::string& sheet : reference::format_inv()) {
    if (plain.has(sheet)) eleven_present.push_back(sheet);
  }
  ASSERT_EQ(eleven_present.size(), 10u);
  ASSERT_EQ(read.sheets.sheet_names(), eleven_present);
  for (const std::string& sheet : eleven_present) {
    SCOPED_TRACE(sheet);
    const Table& got = read.sheets.sheet(sheet);
    const Table& want = plain.sheet(sheet);
    ASSERT_EQ(got.columns(), want.columns());
    ASSERT_EQ(got.rows(), want.rows());
    for (const std::string& column : want.columns()) {
      for (std::size_t row = 0; row < want.rows(); ++row)
        EXPECT_EQ(got.at(row, column), want.at(row, column)) << column << ", row " << row;
    }
  }

  const std::string cut = upload.substr(0, upload.size() / 2);
  const std::string reading_failure = error_of(
      [&] { xlsx::read_workbook_bytes(cut, "OR_BRAE_activos_valorados.xlsx", plain_options); });
  EXPECT_NE(reading_failure, "");
  EXPECT_EQ(error_of([&] { read_valued_upload(cut, "OR_BRAE_activos_valorados.xlsx"); }),
            reading_failure);
  std::ostringstream out;
  EXPECT_EQ(error_of([&] { summarize_upload(cut, "OR_BRAE_activos_valorados.xlsx", out); }),
            reading_failure);
}

// Two ways to fail: bytes that are no workbook at all, and a readable workbook that is no
// inventory. Both have to end in the program's own error type.
TEST_F(Module2EndToEnd, UnreadableUploadAndForeignWorkbookFail) {
  std::ostringstream out;
  EXPECT_THROW(summarize_upload("esto no es un libro", "OR_x.xlsx", out), Error);

  Workbook foreign;
  foreign.add("Hoja1", make_table("Hoja1", {"a"}, {{1}}));
  const std::filesystem::path input = folder_ / "otro.xlsx";
  xlsx::write_workbook_file(foreign, input);
  try {
    summarize_upload(bytes_of(input), "otro.xlsx", out);
    // Ends the test if no error was thrown; without it a run that wrongly succeeds would pass
    // unnoticed.
    FAIL() << "a workbook without the inventory sheets must fail";
  } catch (const Error& error) {
    // The name comes from the second argument of the upload, since the bytes themselves do not
    // tell it.
    EXPECT_THAT(error.what(), HasSubstr("otro.xlsx"));
    EXPECT_THAT(error.what(), HasSubstr("no es un inventario valorado"));
  }
}

}  // namespace
}  // namespace brae::summary
