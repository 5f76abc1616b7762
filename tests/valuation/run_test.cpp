// The valuation run over a small operator: progress lines, sheets skipped and
// passed through, the valued sheets in order with their values, inputs left
// unchanged, two runs alike, and the failures that end a run; a run that owns
// its inventory and hands each valued sheet on as it is made.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "reference/parameters.hpp"
#include "small_operator.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using testing_tables::cells;
using testing_tables::expect_same_content;

// Each test gets a fresh object, and so its own reference inputs and output stream. Within a test
// the stream goes on growing: a second run adds its lines after those of the first.
class Run : public ::testing::Test {
 protected:
  // The listas workbook has no sheets; the small operator's inventory is valued without reading
  // one from it.
  Run() {
    inputs_.bra0 = std::make_shared<const Workbook>(small_operator::small_bra0());
    inputs_.listas = std::make_shared<const Workbook>();
  }

  Workbook run(const Workbook& inventory) {
    return val_inv_BRAE(inventory, inputs_, catalogues_, out_);
  }

  // Leaves out the cleaning warnings, so the order of the steps can be compared without them. It
  // reads a copy of the output, so calling it uses nothing up.
  std::vector<std::string> progress_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out_.str());
    for (std::string line; std::getline(in, line);) {
      // A search backwards from position 0 can match only at the start of the line, so a warning
      // text further in would not hide a line.
      if (line.rfind("Advertencia: ", 0) != 0) lines.push_back(line);
    }
    return lines;
  }

  ReferenceInputs inputs_;
  reference::Catalogues catalogues_ = small_operator::small_catalogues();
  std::ostringstream out_;
};

// An empty expected cell means that the row must have no value, which is different from a value of
// 0. The tolerance is relative, but at least 1e-9, so an expected 0 also has some room.
void expect_values(const Table& sheet, const std::vector<Cell>& expected) {
  // Ends the helper on a wrong row count, before the loop reads rows by index.
  ASSERT_EQ(sheet.rows(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(sheet.name() + " row " + std::to_string(i));
    const Cell& actual = sheet.at(i, "ValorReconocido");
    if (expected[i].empty()) {
      EXPECT_TRUE(actual.empty()) << plain_text(actual);
    } else {
      ASSERT_TRUE(actual.is_number()) << plain_text(actual);
      EXPECT_NEAR(actual.as_double(), expected[i].as_double(),
                  1e-9 * std::max(1.0, std::abs(expected[i].as_double())));
    }
  }
}

TEST_F(Run, PrintsItsProgressAndValuesTheSheetsWithRowsToValue) {
  const Workbook inventory = small_operator::small_inventory();
  const Workbook valued = run(inventory);

  // Each sheet is announced before it is known whether it has rows to value: formato4, formato6,
  // formato7 and formato10 are printed here but are not in the result below.
  EXPECT_EQ(
      progress_lines(),
      (std::vector<std::string>{
          "Inicia ejecución de módulo 1 -->", "Hoja a procesar -----> formato2_basicaSE",
          "Hoja a procesar -----> formato3_basicaLineas",
          "Hoja a procesar -----> formato4_UC_transformadores",
          "Hoja a procesar -----> formato5_UC_compensaciones",
          "Hoja a procesar -----> formato6_UC_SE", "Hoja a procesar -----> formato7_UC_lineas",
          "Hoja a procesar -----> formato8_UC_eq_linea",
          "Hoja a procesar -----> formato9_UC_equipos_SE", "Hoja a procesar -----> formato10_CC",
          "Hoja a procesar -----> formato11_trafos_N1", "Hoja a procesar -----> formato12_redes_N1",
          "Se han procesado todas las hojas del archivo. Guardando..."}));
  // Looked up in the raw output, because progress_lines drops the warnings.
  EXPECT_NE(out_.str().find("Advertencia: 1 valores no numéricos encontrados en la columna "
                            "Longitud, de la hoja formato12_redes_N1."),
            std::string::npos);

  EXPECT_EQ(valued.sheet_names(),
            (std::vector<std::string>{"formato2_basicaSE", "formato3_basicaLineas",
                                      "formato5_UC_compensaciones", "formato8_UC_eq_linea",
                                      "formato9_UC_equipos_SE", "formato11_trafos_N1",
                                      "formato12_redes_N1"}));
  // The basic sheets pass through whole, rows of any type included.
  expect_same_content(valued.sheet("formato2_basicaSE"), inventory.sheet("formato2_basicaSE"));
  expect_same_content(valued.sheet("formato3_basicaLineas"),
                      inventory.sheet("formato3_basicaLineas"));

  const Table& compensaciones = valued.sheet("formato5_UC_compensaciones");
  EXPECT_EQ(cells(compensaciones, "IUA ajustado"), (std::vector<Cell>{"501", "9001"}));
  // The second row is a BRAFO asset counted as old: 16 years out of 35 − 10 = 25, with a factor of
  // 0.94, which gives about 29.36.
  expect_values(compensaciones, {40, 120.5 * 0.8 * 0.9 * 0.94 * (1 - 16.0 / 25)});
  expect_values(valued.sheet("formato8_UC_eq_linea"), {1500.25 * 2});

  const Table& equipos = valued.sheet("formato9_UC_equipos_SE");
  // "901" appears twice: as an inventory asset in the first row and as a BRAFO asset in the last.
  // A missing identifier has become the text "nan".
  EXPECT_EQ(cells(equipos, "IUA ajustado"),
            (std::vector<Cell>{"901", "902", "9002", "nan", "901"}));
  EXPECT_EQ(cells(equipos, "_cruce_BRA0"),
            (std::vector<Cell>{"No aplica", "No aplica", "Ok", "Revisar", "Revisar"}));
  // Read with the column above: "9002" is found in the BRA0, so the inventory is not asked. The
  // last "901" is not in the BRA0 but matches the inventory. The "nan" row is found in neither, so
  // it has no entry year and its value stays empty.
  EXPECT_EQ(cells(equipos, "_cruce_BRAE"),
            (std::vector<Cell>{"No aplica", "No aplica", "No aplica", "Revisar", "Ok"}));
  expect_values(equipos, {2000, 9000000 * 0.5 * 0.8, 2000 * 0.94 * (1 - 19.0 / 25), Cell(),
                          2000 * (1 - 3.0 / 35)});

  expect_values(valued.sheet("formato11_trafos_N1"), {4100 * 0.75, 0});
  expect_values(valued.sheet("formato12_redes_N1"), {0.8 * 900 * 3, 1800 * (1 - 10.0 / 35)});
  // Starts at 2 because the first two are the basic sheets, which pass through without a value
  // column.
  for (std::size_t i = 2; i < valued.size(); ++i) {
    EXPECT_EQ(valued.at(i).columns().back(), "ValorReconocido") << valued.sheet_names()[i];
  }
}

// The basic sheets pass to the valued workbook as read, their header cells
// included; a valued sheet is named by texts.
TEST_F(Run, BasicSheetsKeepTheKindOfTheirHeaderCells) {
  // The second flag differs from the first only on the UC sheet: a number as header becomes a text
  // when the sheet is valued. The "2021" case shows that a text made of digits is not turned into
  // a number.
  static const struct {
    const char* sheet;
    const char* column;
    bool read_as_number;
    bool valued_as_number;
  } cases[] = {
      {"formato2_basicaSE", "2020", true, true},
      {"formato3_basicaLineas", "12.5", true, true},
      {"formato2_basicaSE", "2021", false, false},
      {"formato8_UC_eq_linea", "2020", true, false},
  };
  Workbook inventory = small_operator::small_inventory();
  for (const auto& c : cases) {
    Table& sheet = inventory.sheet(c.sheet);
    sheet.set(c.column, Cell(1));
    // The column has to be set first, since its position is looked up by name. All the cases go
    // into one inventory and share one run.
    sheet.set_name_is_number(sheet.position(c.column), c.read_as_number);
  }
  const Workbook valued = run(inventory);
  for (const auto& c : cases) {
    const Table& sheet = valued.sheet(c.sheet);
    ASSERT_TRUE(sheet.has(c.column)) << c.sheet << " " << c.column;
    EXPECT_EQ(sheet.name_is_number(sheet.position(c.column)), c.valued_as_number)
        << c.sheet << " " << c.column;
  }
}

TEST_F(Run, LeavesItsInputsUnchangedAndGivesTheSameResultTwice) {
  const Workbook inventory = small_operator::small_inventory();
  const Workbook inventory_before = inventory;
  const Workbook bra0_before = *inputs_.bra0;
  const Workbook first = run(inventory);
  // The same fixture is used again, so anything the first run left in the inputs or catalogues
  // that altered the values would show as a difference.
  const Workbook second = run(inventory);
  expect_same_content(first, second);
  expect_same_content(inventory, inventory_before);
  expect_same_content(*inputs_.bra0, bra0_before);
}

TEST_F(Run, RunsWithoutReferenceWorkbooksUntilASheetNeedsTheBra0) {
  Workbook inventory = small_operator::small_inventory();
  // Replaces what the constructor set with inputs that hold no workbooks. The sheets before
  // formato5_UC_compensaciones get through without them, so the failure must come at that sheet
  // and not at the start.
  inputs_ = ReferenceInputs{};
  try {
    run(inventory);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "el libro BRA0 no tiene la hoja \"formato5_UC_compensaciones\"");
  }
  // Lines printed before the failure stay printed.
  EXPECT_EQ(progress_lines().back(), "Hoja a procesar -----> formato5_UC_compensaciones");
}

TEST_F(Run, FailuresNameTheSheetAndColumn) {
  static const struct {
    const char* name;
    const char* sheet;
    const char* dropped_column;  // nullptr: the sheet is dropped
    const char* message;
  } cases[] = {
      {"UC sheet without inventory type", "formato6_UC_SE", "Tipo Inventario",
       "la hoja \"formato6_UC_SE\" no tiene la columna \"Tipo Inventario\""},
      {"missing use percentage", "formato5_UC_compensaciones", "Porcentaje uso",
       "la hoja \"formato5_UC_compensaciones\" no tiene la columna \"Porcentaje uso\""},
      {"missing exit year with BRAFO rows", "formato11_trafos_N1", "Año salida operación",
       "la hoja \"formato11_trafos_N1\" no tiene la columna \"Año salida operación\""},
      {"missing sheet", "formato12_redes_N1", nullptr, "formato12_redes_N1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Workbook full = small_operator::small_inventory();
    Workbook inventory;
    for (std::size_t i = 0; i < full.size(); ++i) {
      const std::string& name = full.sheet_names()[i];
      // Skips the sheet before the drop below, so a null column name does not reach it.
      if (name == c.sheet && !c.dropped_column) continue;
      // A copy, because the full inventory is const; the column is dropped from the copy and the
      // other sheets are added as they are.
      Table table = full.at(i);
      if (name == c.sheet) table.drop(c.dropped_column);
      inventory.add(name, table);
    }
    try {
      run(inventory);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // Searches for a part of the text, since the missing sheet case gives only the sheet's name.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Run, SheetWithoutRowsToValueIsLeftOutEvenWithoutItsOtherColumns) {
  // "Invtr" does not count as "INVTR": the types are matched by their exact letters, so neither
  // row is to be valued and the missing columns are not asked for.
  Workbook inventory = small_operator::small_inventory();
  // Only "Tipo Inventario" is read on a sheet without rows of the three types.
  inventory.add("formato5_UC_compensaciones",
                testing_tables::make_table("formato5_UC_compensaciones", {"Tipo Inventario"},
                                           {{"CRIFO"}, {"Invtr"}}));
  const Workbook valued = run(inventory);
  EXPECT_FALSE(valued.has("formato5_UC_compensaciones"));
}

// The sheets a run hands on, by their place in the sheet order.
struct TakenSheets {
  std::mutex mutex;
  std::map<std::size_t, std::pair<std::string, Table>> sheets;
  ValuedSheetSink sink() {
    return [this](std::size_t place, const std::string& sheet, Table valued) {
      const std::lock_guard lock(mutex);
      sheets.emplace(place, std::pair{sheet, std::move(valued)});
    };
  }
};

// The sheets of an inventory still being read, handed to the run one by one.
SheetsAsRead handing_each(const Workbook& inventory) {
  return [&inventory](const std::function<void(std::size_t, Table)>& came) {
    const std::vector<std::string>& sheets = reference::format_inv();
    for (std::size_t place = 0; place < sheets.size(); ++place)
      came(place, inventory.sheet(sheets[place]));
  };
}

// Owned, or handed to the run as they are read, the sheets are valued alike.
TEST_F(Run, AnOwnedInventoryHandsOnTheSheetsOfTheValuedWorkbookInTheirPlaces) {
  const Workbook inventory = small_operator::small_inventory();
  const Workbook valued = run(inventory);
  for (const bool as_read : {false, true}) {
    SCOPED_TRACE(as_read ? "as read" : "owned");
    TakenSheets taken;
    std::ostringstream out;
    if (as_read) {
      value_inventory_as_read(handing_each(inventory), inventory.file_name(), inputs_, catalogues_,
                              out, taken.sink());
    } else {
      value_inventory(inventory, inputs_, catalogues_, out, taken.sink());
    }
    EXPECT_EQ(out.str(), out_.str());
    ASSERT_EQ(taken.sheets.size(), valued.size());
    std::size_t i = 0;
    for (const auto& [place, sheet] : taken.sheets) {
      SCOPED_TRACE(sheet.first);
      EXPECT_EQ(sheet.first, reference::format_inv()[place]);
      EXPECT_EQ(sheet.first, valued.sheet_names()[i]);
      expect_same_content(sheet.second, valued.at(i));
      ++i;
    }
  }
}

// A column that a join adds, on a sheet that comes after one whose rule
// fails, still ends the run before its first sheet, as the sheets read alike.
TEST_F(Run, AColumnAJoinAddsOnALaterSheetEndsTheRunBeforeAnEarlierRulesFailure) {
  Workbook inventory = small_operator::small_inventory();
  inventory.sheet("formato5_UC_compensaciones").drop("Porcentaje uso");
  inventory.sheet("formato12_redes_N1").set("Categoria", Cell("N1"));
  std::string alike;
  try {
    run(inventory);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    alike = e.what();
  }
  EXPECT_NE(alike.find("\"Categoria\""), std::string::npos) << alike;
  std::ostringstream out;
  try {
    value_inventory_as_read(handing_each(inventory), inventory.file_name(), inputs_, catalogues_,
                            out, [](std::size_t, const std::string&, Table) {});
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), alike);
  }
  EXPECT_EQ(out.str(), out_.str());
}

// A read that fails after some sheets have come, and some of them have been
// valued or have failed, ends the run with its own failure and no line.
TEST_F(Run, AReadThatFailsEndsTheRunWithItsFailureWhateverTheSheetsThatCameDid) {
  Workbook inventory = small_operator::small_inventory();
  inventory.sheet("formato5_UC_compensaciones").drop("Porcentaje uso");
  const std::vector<std::string>& sheets = reference::format_inv();
  for (std::size_t failing = 0; failing < sheets.size(); ++failing) {
    SCOPED_TRACE(sheets[failing]);
    const SheetsAsRead read = [&](const std::function<void(std::size_t, Table)>& came) {
      for (std::size_t place = 0; place < failing; ++place)
        came(place, inventory.sheet(sheets[place]));
      throw Error("no se puede leer la hoja " + sheets[failing]);
    };
    std::ostringstream out;
    try {
      value_inventory_as_read(read, inventory.file_name(), inputs_, catalogues_, out,
                              [](std::size_t, const std::string&, Table) {});
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "no se puede leer la hoja " + sheets[failing]);
    }
    EXPECT_EQ(out.str(), "");
  }
}

// What the taker of the valued sheets throws ends the run once every sheet is
// valued, after the line that announces the saving: the first in sheet order.
// A failure of the valuation itself comes first.
TEST_F(Run, AFailureToHandOnASheetEndsTheRunAfterTheValuation) {
  const auto refuse_some = [](std::size_t, const std::string& sheet, Table) {
    if (sheet == "formato12_redes_N1" || sheet == "formato8_UC_eq_linea") {
      throw Error("no cabe " + sheet);
    }
  };
  static const struct {
    const char* name;
    const char* dropped_column;  // from the compensations sheet; nullptr: none
    const char* message;
    bool saving_announced;
  } cases[] = {
      {"hand-on failures only", nullptr, "no cabe formato8_UC_eq_linea", true},
      {"and a valuation failure", "Porcentaje uso",
       "la hoja \"formato5_UC_compensaciones\" no tiene la columna \"Porcentaje uso\"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook inventory = small_operator::small_inventory();
    if (c.dropped_column) inventory.sheet("formato5_UC_compensaciones").drop(c.dropped_column);
    std::ostringstream out;
    try {
      value_inventory(std::move(inventory), inputs_, catalogues_, out, refuse_some);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    const bool announced = out.str().find("Guardando...") != std::string::npos;
    EXPECT_EQ(announced, c.saving_announced) << out.str();
  }
}

}  // namespace
}  // namespace brae::valuation
