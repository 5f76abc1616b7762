// The summary run over whole (small) valued inventories: progress lines, entry
// years, which rows reach which table, the sheets a run tolerates missing and
// the failures that name what is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "reference/parameters.hpp"
#include "summary/summary.hpp"
#include "summary_fixtures.hpp"
#include "table/error.hpp"

namespace brae::summary {
namespace {

using ::testing::HasSubstr;
using testing::kEmpty;
using testing::make_table;
using ::testing::Not;
using testing::summary_cell;

// The minimum a sheet needs to be summed. There is no exit year among them, so BRAFO rows built on
// these columns are counted by their entry year.
const std::vector<std::string> kUnitColumns = {"Tipo Inventario", "NT", "Categoria",
                                               "Año entrada operación", "ValorReconocido"};

//! A valued inventory whose eleven sheets have columns and no rows.
Workbook empty_inventory() {
  // Tests replace single sheets of this workbook, so whatever shows up in a summary comes from the
  // rows they add.
  return testing::inventory_without_rows("OR_inventario.xlsx", kUnitColumns);
}

// A newline at the end of the text does not give an extra empty line, and an empty text gives no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Runs the summary and returns the text of its error. If the run succeeds, the failure is recorded
// here and the empty text returned makes the callers' searches fail as well. An exception of
// another type is not caught.
std::string expect_failure(Workbook& dfs) {
  std::ostringstream out;
  try {
    sum_inv_val(dfs, out);
  } catch (const Error& error) {
    return error.what();
  }
  ADD_FAILURE() << "the run must fail";
  return {};
}

// Any type other than "INVA" and "INVTR" selects the BRAFO family. The level must be 1 to 4, since
// it is turned into an index without a check. The result refers into the summary, which therefore
// has to outlive it.
const Table& table_of(const Summary& summary, const std::string& type, int level) {
  const Family& family = type == "INVA"    ? summary.df_sum_INVA
                         : type == "INVTR" ? summary.df_sum_INVTR
                                           : summary.df_sum_BRAFO;
  return family[level - 1];
}

// Without rows all twelve tables still exist and hold zeros.
TEST(SumInvVal, EmptySheetsGiveTwelveTablesOfZerosAndTheProgressLines) {
  Workbook dfs = empty_inventory();
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);
  for (const Family* family :
       {&summary.df_sum_INVA, &summary.df_sum_INVTR, &summary.df_sum_BRAFO}) {
    for (const Table& table : *family)
      EXPECT_TRUE(testing::all_zeros(table)) << table.name();
  }
  // The expected output is one opening line, one line per sheet in the order of the reference
  // list, and one closing line. Comparing the whole list also proves that columns without rows
  // cause no warning.
  std::vector<std::string> expected = {"Inicia ejecución de módulo 2 -->"};
  for (const std::string& sheet : reference::format_inv()) {
    expected.push_back("Hoja a procesar -----> " + sheet);
  }
  expected.push_back("Se han procesado todas las hojas del archivo. Guardando...");
  EXPECT_EQ(lines_of(out.str()), expected);
}

// BRAFO rows are dated by their exit year and the other types by their entry year; after that 2018
// is counted as 2019, the year of "Año1". So a BRAFO row of 2005 that left in 2021 is found in
// "Año3", and INVA from 2022 stays in "Año4" although it has an exit year.
TEST(SumInvVal, EntryYearsDateBrafoByExitYearAndShift2018) {
  static const struct {
    const char* what;
    const char* type;
    Cell entry, exit;
    // A BRAFO row without an exit year is not counted even though its entry year 2021 has a
    // column.
    const char* column;  // nullptr: not counted
  } cases[] = {
      {"BRAFO leaving in 2021", "BRAFO", 2005, 2021, "Año3"},
      {"BRAFO leaving in 2018", "BRAFO", 2005, 2018, "Año1"},
      {"BRAFO leaving in 2018.0", "BRAFO", 2005.0, 2018.0, "Año1"},
      {"BRAFO without exit year", "BRAFO", 2021, kEmpty, nullptr},
      {"INVA entering in 2018", "INVA", 2018, kEmpty, "Año1"},
      {"INVA keeps its entry year", "INVA", 2022, 2019, "Año4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook dfs = empty_inventory();
    std::vector<std::string> columns = kUnitColumns;
    columns.push_back("Año salida operación");
    dfs.add("formato9_UC_equipos_SE",
            make_table("formato9_UC_equipos_SE", columns, {{c.type, 3, 5, c.entry, 80, c.exit}}));
    std::ostringstream out;
    const Summary summary = sum_inv_val(dfs, out);
    const Table& table = table_of(summary, c.type, 3);
    // Starts at 1 because the first column holds the categories.
    for (std::size_t col = 1; col < table.width(); ++col) {
      // The null test has to come first, as a string cannot be compared with a null pointer.
      // Checking each column shows that the 80 appears once and nowhere else.
      const bool counted = c.column && table.columns()[col] == c.column;
      EXPECT_EQ(summary_cell(table, 5, table.columns()[col]), Cell(counted ? 80 : 0))
          << table.columns()[col];
    }
    // "Categoria" and seven years. A year such as 2005 or 2018 that escaped the substitutions
    // would have added a column.
    EXPECT_EQ(table.width(), 8u);
  }
}

// The caller's workbook is changed by the run, including a basic sheet that is never summed.
TEST(SumInvVal, YearSubstitutionsChangeTheSheetsInPlace) {
  Workbook dfs = empty_inventory();
  const std::vector<std::string> columns = {"Tipo Inventario", "Año entrada operación",
                                            "Año salida operación"};
  dfs.add("formato2_basicaSE",
          make_table("formato2_basicaSE", columns, {{"BRAFO", 2001, 2018}, {"INVA", 2018, 2024}}));
  std::ostringstream out;
  sum_inv_val(dfs, out);
  const Table& basic = dfs.sheet("formato2_basicaSE");
  // Two steps act on this cell: the exit year 2018 replaces 2001, and then 2018 becomes 2019. If
  // entry years were shifted before the exit year was taken over, 2018 would be left here.
  EXPECT_EQ(basic.at(0, "Año entrada operación"), Cell(2019));
  EXPECT_EQ(basic.at(1, "Año entrada operación"), Cell(2019));
}

// The four rows that count have the values 1, 2, 4 and 8, and each row to be left out has 100, so
// a wrong sum tells which rows got in. A number 2.0 is the same level as 2, but the text "2" is
// not a level here, and the type is compared with upper and lower case kept apart.
TEST(SumInvVal, OnlyTheThreeTypesAtLevelsOneToFourReachATable) {
  Workbook dfs = empty_inventory();
  dfs.add("formato7_UC_lineas", make_table("formato7_UC_lineas", kUnitColumns,
                                           {{"INVA", 2, 7, 2020, 1},
                                            {"INVA", 2.0, 7, 2020.0, 2},
                                            {"INVTR", 1, 7, 2020, 4},
                                            {"BRAFO", 4, 8, 2024, 8},
                                            {"INVA", 5, 7, 2020, 100},
                                            {"INVA", 6, 7, 2020, 100},
                                            {"INVA", 0, 7, 2020, 100},
                                            {"INVA", kEmpty, 7, 2020, 100},
                                            {"INVA", "2", 7, 2020, 100},
                                            {"inva", 2, 7, 2020, 100},
                                            {"CRIFO", 2, 7, 2020, 100},
                                            {kEmpty, 2, 7, 2020, 100}}));
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);
  // The rows with 2 and 2.0 fall into the same cell: 1 + 2 = 3.
  EXPECT_EQ(summary_cell(summary.df_sum_INVA[1], 7, "Año2"), Cell(3));
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[0], 7, "Año2"), Cell(4));
  EXPECT_EQ(summary_cell(summary.df_sum_BRAFO[3], 8, "Año6"), Cell(8));
  // Adds up every table and year column: 1 + 2 + 4 + 8 = 15. The single cells above would not show
  // a stray 100 elsewhere; this total does.
  double total = 0;
  for (const Family* family :
       {&summary.df_sum_INVA, &summary.df_sum_INVTR, &summary.df_sum_BRAFO}) {
    for (const Table& table : *family) {
      for (std::size_t c = 1; c < table.width(); ++c) {
        for (const Cell& cell : table.column(c))
          total += cell.as_double();
      }
    }
  }
  EXPECT_EQ(total, 15);
}

// Runs the three reshaping steps inside a whole summary, so their order matters too: the control
// centres must get the levels as they stand in the substation sheet.
TEST(SumInvVal, ReshapedSheetsReachTheirLevels) {
  Workbook dfs = empty_inventory();
  dfs.add("formato4_UC_transformadores",
          make_table(
              "formato4_UC_transformadores",
              {"Tipo Inventario", "NT", "Categoria", "Año entrada operación", "Nivel baja 1",
               "Nivel baja 2", "FactorSecundarioVerif", "FactorTerciarioVerif", "ValorReconocido"},
              {{"INVA", 10, 1, 2019, 3, 2, 0.6, 0.4, 1000}}));
  // Each value is double the one before, so a sum shows exactly which rows it contains. The last
  // three rows are attached to transformers: the 160 goes to level 3, the 320 to level 2, and the
  // 640 has no unit level and is lost to every table.
  dfs.add("formato6_UC_SE",
          make_table("formato6_UC_SE",
                     {"Tipo Inventario", "NT", "Categoria", "Año entrada operación", "NT_UC",
                      "Nivel alta", "Nivel baja 1", "Nivel baja 2", "ValorReconocido"},
                     {{"INVTR", 4, 3, 2021, 4, kEmpty, kEmpty, kEmpty, 10},
                      {"INVTR", 5, 3, 2021, 4, kEmpty, kEmpty, kEmpty, 20},
                      {"INVTR", 3, 3, 2021, 3, kEmpty, kEmpty, kEmpty, 40},
                      {"INVTR", 1, 3, 2021, 1, kEmpty, kEmpty, kEmpty, 80},
                      {"INVTR", 10, 3, 2021, 4, 4, 3, 2, 160},
                      {"INVTR", 10, 3, 2021, 2, 4, 3, 2, 320},
                      {"INVTR", 10, 3, 2021, kEmpty, 4, 3, 2, 640}}));
  // The levels to spread over come from the substation sheet's own column, where 4, 5, 3, 1 and 10
  // give 4 and 3. Level 2, which one attached unit only reaches by re-assignment, is not among
  // them; otherwise the 1000 would be cut in thirds.
  dfs.add("formato10_CC", make_table("formato10_CC", kUnitColumns,
                                     {{"INVA", 0, 4, 2020, 600}, {"INVA", 1, 12, 2020, 400}}));
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);

  // The transformer's value split 600 / 400 over N3 / N2.
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[2], 1, "Año1").as_double(), 600);
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[1], 1, "Año1").as_double(), 400);
  // Substation units: level 5 reaches no table; the attached units take N3 and N2.
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[3], 3, "Año3"), Cell(10));
  // 40 from the row that stands at level 3 itself and 160 from the unit moved there from the high
  // side.
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[2], 3, "Año3"), Cell(40 + 160));
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[1], 3, "Año3"), Cell(320));
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[0], 3, "Año3"), Cell(80));
  // Control centres: levels 4, 3 (5 as 4); 1000 in 2020 gives 500 each in
  // category 10, whatever the sheet's own levels and categories; never N1.
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[3], 10, "Año2").as_double(), 500);
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[2], 10, "Año2").as_double(), 500);
  // The sheet's own level 1 and category 12 must leave no trace, so both cells of the level 1
  // table stay 0.
  EXPECT_EQ(summary_cell(summary.df_sum_INVA[0], 10, "Año2"), Cell(0));
  EXPECT_EQ(summary_cell(summary.df_sum_INVA[0], 12, "Año2"), Cell(0));
  // Category 4 of the first row is replaced as well, hence a 0 here.
  EXPECT_EQ(summary_cell(summary.df_sum_INVA[3], 4, "Año2"), Cell(0));
}

// The substation sheet has a row, but level 1 is not one to spread over. The 600 has nowhere to go
// and the run must fail, naming both sheets.
TEST(SumInvVal, ControlCentresWithoutSubstationLevelsFail) {
  Workbook dfs = empty_inventory();
  dfs.add("formato6_UC_SE", make_table("formato6_UC_SE", kUnitColumns, {{"INVA", 1, 3, 2020, 5}}));
  dfs.add("formato10_CC", make_table("formato10_CC", kUnitColumns, {{"INVA", 0, 10, 2020, 600}}));
  const std::string message = expect_failure(dfs);
  EXPECT_THAT(message, HasSubstr("\"formato10_CC\""));
  EXPECT_THAT(message, HasSubstr("\"formato6_UC_SE\""));
}

// The first sheet lacks the category, the second both entry year and value. Such sheets are
// skipped with a warning, unlike a sheet that has category and value but no entry year, which ends
// the run in the failure test below.
TEST(SumInvVal, SheetWithoutMinimumColumnsWarnsAndTheOthersAreStillSummed) {
  Workbook dfs = empty_inventory();
  dfs.add("formato5_UC_compensaciones",
          make_table("formato5_UC_compensaciones",
                     {"Tipo Inventario", "NT", "Año entrada operación", "ValorReconocido"},
                     {{"INVA", 2, 2020, 70}}));
  dfs.add(
      "formato8_UC_eq_linea",
      make_table("formato8_UC_eq_linea", {"Tipo Inventario", "NT", "Categoria"}, {{"INVA", 2, 9}}));
  // Comes later in the run than both skipped sheets, so its 9 shows that the run went on after the
  // warnings.
  dfs.add("formato12_redes_N1",
          make_table("formato12_redes_N1", kUnitColumns, {{"INVA", 1, 12, 2023, 9}}));
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);
  const std::vector<std::string> lines = lines_of(out.str());
  for (const char* sheet : {"formato5_UC_compensaciones", "formato8_UC_eq_linea"}) {
    const auto at =
        std::find(lines.begin(), lines.end(), std::string("Hoja a procesar -----> ") + sheet);
    ASSERT_NE(at, lines.end());
    // Makes sure that a following line exists before it is read.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), std::string("Advertencia: ") + sheet +
                             " no tiene las columnas mínimas necesarias para agregar al resumen.");
  }
  EXPECT_EQ(summary_cell(summary.df_sum_INVA[0], 12, "Año5"), Cell(9));
  // The 70 of the sheet without category was meant for level 2 and must not have been added there.
  EXPECT_TRUE(testing::all_zeros(summary.df_sum_INVA[1]));
}

// Copies a complete inventory but for two unit sheets, one in the middle and the very last, so
// that a gap at the end of the list is covered too.
TEST(SumInvVal, MissingUcSheetIsTakenAsEmptyWithAWarning) {
  Workbook complete = empty_inventory();
  Workbook dfs(complete.file_name());
  for (const std::string& sheet : complete.sheet_names()) {
    if (sheet != "formato5_UC_compensaciones" && sheet != "formato12_redes_N1") {
      dfs.add(sheet, complete.sheet(sheet));
    }
  }
  dfs.add("formato11_trafos_N1",
          make_table("formato11_trafos_N1", kUnitColumns, {{"INVTR", 1, 11, 2019, 3}}));
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);
  EXPECT_EQ(summary_cell(summary.df_sum_INVTR[0], 11, "Año1"), Cell(3));
  const std::vector<std::string> lines = lines_of(out.str());
  // Eleven sheets with opening and closing line make 13, and the two warnings bring it to 15. It
  // is fatal because fixed positions are read below.
  ASSERT_EQ(lines.size(), 15u);
  // Position 0 is the opening line and positions 1 to 3 are the sheets of formats 2 to 4. The
  // warning for format 5 then moves the later sheets by one, which puts format 12 at 12 and its
  // warning at 13.
  EXPECT_EQ(lines[4], "Hoja a procesar -----> formato5_UC_compensaciones");
  EXPECT_EQ(lines[5],
            "Advertencia: el archivo no tiene la hoja formato5_UC_compensaciones; se toma como "
            "vacía.");
  EXPECT_EQ(lines[12], "Hoja a procesar -----> formato12_redes_N1");
  EXPECT_EQ(lines[13],
            "Advertencia: el archivo no tiene la hoja formato12_redes_N1; se toma como vacía.");
}

// Each case spoils one sheet of an otherwise good inventory, and the error has to name that sheet
// and the column, plus the value where a cell is at fault.
TEST(SumInvVal, FailuresNameWhatIsWrong) {
  static const struct {
    const char* what;
    const char* sheet;
    std::vector<std::string> columns;
    std::vector<Cell> row;
    // Texts that must each appear somewhere in the message; their order is not checked.
    std::vector<const char*> named;
  } cases[] = {
      {"summed sheet without type",
       "formato9_UC_equipos_SE",
       {"NT", "Categoria", "Año entrada operación", "ValorReconocido"},
       {3, 5, 2020, 1},
       {"formato9_UC_equipos_SE", "Tipo Inventario"}},
      {"summed sheet without level",
       "formato7_UC_lineas",
       {"Tipo Inventario", "Categoria", "Año entrada operación", "ValorReconocido"},
       {"INVA", 7, 2020, 1},
       {"formato7_UC_lineas", "NT"}},
      {"basic sheet with exit year and no type",
       "formato3_basicaLineas",
       {"Año entrada operación", "Año salida operación"},
       {2001, 2020},
       {"formato3_basicaLineas", "Tipo Inventario"}},
      {"summed sheet without entry year",
       "formato11_trafos_N1",
       {"Tipo Inventario", "NT", "Categoria", "ValorReconocido"},
       {"INVA", 1, 11, 5},
       {"formato11_trafos_N1", "Año entrada operación"}},
      {"text value",
       "formato12_redes_N1",
       kUnitColumns,
       {"INVA", 1, 12, 2020, "mil"},
       {"formato12_redes_N1", "ValorReconocido", "mil"}},
      {"control centre without entry year",
       "formato10_CC",
       {"Tipo Inventario", "Categoria", "ValorReconocido"},
       {"INVA", 10, 5},
       {"formato10_CC", "Año entrada operación"}},
      {"substation level not whole",
       "formato6_UC_SE",
       kUnitColumns,
       {"INVA", "N3", 3, 2020, 5},
       {"formato6_UC_SE", "NT", "fila 2", "N3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook dfs = empty_inventory();
    // The table has a single row, which is worksheet row 2 because of the header.
    dfs.add(c.sheet, make_table(c.sheet, c.columns, {c.row}));
    const std::string message = expect_failure(dfs);
    for (const char* name : c.named)
      EXPECT_THAT(message, HasSubstr(name));
    // The workbook is named once, in the place of the error.
    EXPECT_EQ(message.find("OR_inventario.xlsx"), message.rfind("OR_inventario.xlsx")) << message;
    EXPECT_NE(message.find("OR_inventario.xlsx"), std::string::npos) << message;
    EXPECT_THAT(message, Not(HasSubstr(": en "))) << message;
  }
}

// Covers a workbook with no inventory sheet at all, and inventories that lack one of the two basic
// sheets. A unit sheet may be absent with a warning, a basic one may not.
TEST(SumInvVal, RefusesWorkbooksThatAreNoValuedInventory) {
  Workbook other("otro.xlsx");
  // The sheet has all the right columns, so it is the sheet names that decide here.
  other.add("Hoja1", Table("Hoja1", kUnitColumns));
  std::string message = expect_failure(other);
  EXPECT_THAT(message, HasSubstr("otro.xlsx"));
  EXPECT_THAT(message, HasSubstr("no es un inventario valorado"));

  for (const char* basic : {"formato2_basicaSE", "formato3_basicaLineas"}) {
    SCOPED_TRACE(basic);
    // Rebuilt in each round, and the copy takes every sheet but the one under test, so the error
    // can only be about that one.
    Workbook complete = empty_inventory();
    Workbook dfs(complete.file_name());
    for (const std::string& sheet : complete.sheet_names()) {
      if (sheet != basic) dfs.add(sheet, complete.sheet(sheet));
    }
    message = expect_failure(dfs);
    EXPECT_THAT(message, HasSubstr(basic));
    EXPECT_THAT(message, HasSubstr("OR_inventario.xlsx"));
  }
}

}  // namespace
}  // namespace brae::summary
