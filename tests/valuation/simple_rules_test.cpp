// The five simple sheet rules through their whole frame: cross-reference,
// catalogue join, cleaning, factor and level, "NT", the sheet's formula and the
// residual value; their columns, row order and errors.
#include <gtest/gtest.h>

#include <sstream>

#include "table/error.hpp"
#include "test_tables.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {
namespace {

using testing_tables::cells;
using testing_tables::make_table;

// Thirteen columns, filled by position in unit below, so the two must change together.
const std::vector<std::string> kCatalogueColumns = {
    "Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",   "Categoria",
    "DescripcionUC",       "TipoUC",         "Configuracion",    "AreaReconocida", "TipoBahiaCelda",
    "TipoBahiaCeldaMC",    "TipoLinea",      "EsConductor"};

// The installed value is a text because the catalogue writes numbers with a point for thousands
// and a comma for decimals: "2.000,5" counts as 2000.5 and "1.000" as 1000. The cells left empty
// are columns that the units of these tests have no value for.
std::vector<Cell> unit(const char* code, const char* valor, Cell costo, Cell categoria) {
  return {code,   valor,  costo,  Cell(), categoria, std::string("UC ") + code, Cell(), Cell(),
          Cell(), Cell(), Cell(), Cell(), Cell()};
}

class SimpleRules : public ::testing::Test {
 protected:
  // Each sheet under test has a unit here. N5E1 and NXE1 are there for their codes, whose level is
  // above 4 or not a number, and N2C1 has an installation cost but no installed value. N4E1 is
  // only in chapter 15, so a row that finds it must have been joined with that catalogue.
  SimpleRules() {
    catalogues_.UC_cap14_df =
        make_table("UC_Capitulo14.csv", kCatalogueColumns,
                   {unit("N2E1", "1.000", Cell(), 5), unit("N3E1", "2.000,5", Cell(), 5),
                    unit("N5E1", "10", Cell(), 5), unit("NXE1", "10", Cell(), 5),
                    unit("N2C1", "", 80, 2), unit("N1T1", "100", Cell(), 11),
                    unit("N1R1", "100", Cell(), 12), unit("N2Q1", "50", Cell(), 9)});
    catalogues_.UC_cap15_df =
        make_table("UC_Capitulo15.csv", kCatalogueColumns, {unit("N4E1", "3.000", Cell(), 5)});
  }

  // The base year is fixed at 2017 and the two optional members start unset. The state writes to
  // the fixture's own stream, so a test can read the warnings from out_ afterwards. The callers
  // keep the BRA0 in a local variable that outlives the state.
  RunState state(const Workbook& bra0) {
    return RunState{bra0, listas_, catalogues_, 2017, std::nullopt, std::nullopt, out_};
  }

  reference::Catalogues catalogues_;
  Workbook listas_;
  std::ostringstream out_;
};

constexpr const char* kEquipos = "formato9_UC_equipos_SE";
// The result starts with these columns in this order, and the test adds the new ones behind them.
const std::vector<std::string> kEquiposColumns = {"Tipo Inventario",
                                                  "IUA ajustado",
                                                  "Unidad Constructiva",
                                                  "STR construcción",
                                                  "Año entrada operación",
                                                  "Año salida operación",
                                                  "ActivoReconocido",
                                                  "ActivoReconocidoVerificador",
                                                  "RPP",
                                                  "Tipo inversión",
                                                  "Fracción costo",
                                                  "IUS"};

// One asset, 77, entered in 2000 with investment type "I". The sheet under test gives the same
// asset another year and type, so the result shows which of the two was used.
Workbook equipos_bra0() {
  Workbook bra0;
  bra0.add(kEquipos,
           make_table(kEquipos,
                      {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUS"},
                      {{77, 2000, "INVA", "I", 3}}));
  return bra0;
}

TEST_F(SimpleRules, SubstationEquipmentColumnsRowOrderAndValues) {
  // The rows are deliberately not in the order of the result: the BRAFO row is first and the
  // chapter 15 row, marked "*S*", stands before those of chapter 14.
  const Table rows = make_table(
      kEquipos, kEquiposColumns,
      {
          {"BRAFO", 77, "N2E1", "", 2015, 2022, 1, 1, 0, "II", 100, 9},  // entered 2000 in the BRA0
          {"INVA", 1, "N4E1", "*S*", 2020, Cell(), 1, 1, 0, "I", 100, 3},  // chapter 15
          {"INVA", 2, "N3E1", "", 2020, Cell(), 1, 1, 0.5, "I", 50, 3},
          {"INVTR", 3, "N5E1", "", 2021, Cell(), 1, "x", 0, "I", 100, 3},
          {"INVA", 4, "NXE1", "", 2021, Cell(), 0, 1, 0, "I", 100, 3},
      });
  Workbook bra0 = equipos_bra0();
  RunState run = state(bra0);
  const Table out = value_equipos_SE(rows, run);

  std::vector<std::string> columns = kEquiposColumns;
  columns.insert(columns.end(), {"Año entrada operación BRAFO", "_cruce_BRA0", "_cruce_BRAE",
                                 "ValorInstalado", "Categoria", "FactorValorReconocido", "NT_UC",
                                 "NT", "ARcal", "CRAcal", "VUcal", "ValorReconocido"});
  EXPECT_EQ(out.columns(), columns);
  // Chapter-14 rows before chapter-15 rows, the BRAFO rows last.
  EXPECT_EQ(cells(out, "IUA ajustado"), (std::vector<Cell>{"2", "3", "4", "1", "77"}));
  // "NT" and "NT_UC" both come from the unit's code but differ at the edges. N5E1 has level 5 in
  // "NT" and 4 in "NT_UC"; NXE1 has an empty "NT" but keeps "X" in "NT_UC". That letter raises no
  // error here, because the level is looked up only for BRAFO rows.
  EXPECT_EQ(cells(out, "NT"), (std::vector<Cell>{3, 5, Cell(), 4, 2}));
  EXPECT_EQ(cells(out, "NT_UC"), (std::vector<Cell>{3, 4, "X", 4, 2}));
  // "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × (1 − "RPP") × "ValorInstalado";
  // the text "x" is cleaned to 0.
  const std::vector<double> expected = {0.5 * 0.5 * 2000.5, 0, 10, 3000,
                                        1000 * 0.94 * (1 - 22.0 / 25)};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(out.at(i, "ValorReconocido").as_double(), expected[i], 1e-9);
  }
  // The sheet says "II"; the type found in the BRA0 replaces it.
  EXPECT_EQ(out.at(4, "Tipo inversión"), Cell("I"));
  EXPECT_EQ(out.at(4, "_cruce_BRA0"), Cell("Ok"));
  // The count is 1 because the "x" of the INVTR row is the only text in that column.
  EXPECT_NE(out_.str().find("Advertencia: 1 valores no numéricos encontrados en la columna "
                            "ActivoReconocidoVerificador, de la hoja formato9_UC_equipos_SE."),
            std::string::npos)
      << out_.str();
}

// A run that owns the rows drops them when the rule says it reads them no
// more: emptied then, they give the same valued sheet, so no later step reads
// them.
TEST_F(SimpleRules, TheRowsAreLetGoOnceJoinedAndTheValuedSheetIsTheSame) {
  const Table rows = make_table(kEquipos, kEquiposColumns,
                                {
                                    {"BRAFO", 77, "N2E1", "", 2015, 2022, 1, 1, 0, "II", 100, 9},
                                    {"INVA", 2, "N3E1", "", 2020, Cell(), 1, 1, 0.5, "I", 50, 3},
                                    {"INVTR", 3, "N5E1", "", 2021, Cell(), 1, 1, 0, "I", 100, 3},
                                });
  Workbook bra0 = equipos_bra0();
  RunState kept = state(bra0);
  const Table valued = value_equipos_SE(rows, kept);

  Table owned = rows;
  int calls = 0;
  RunState dropping = state(bra0);
  dropping.rows_done = [&] {
    ++calls;
    owned = Table();
  };
  const Table dropped = value_equipos_SE(owned, dropping);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(owned.rows(), 0u);
  ASSERT_EQ(dropped.columns(), valued.columns());
  for (const std::string& column : valued.columns())
    EXPECT_EQ(cells(dropped, column), cells(valued, column)) << column;
}

TEST_F(SimpleRules, CompensationValuedAtItsInstallationCost) {
  const char* sheet = "formato5_UC_compensaciones";
  const std::vector<std::string> columns = {"Tipo Inventario",
                                            "IUA ajustado",
                                            "Unidad Constructiva",
                                            "STR construcción",
                                            "Año entrada operación",
                                            "ActivoReconocido",
                                            "ActivoReconocidoVerificador",
                                            "RPP",
                                            "Tipo inversión",
                                            "Fracción costo",
                                            "Porcentaje uso",
                                            "IUS",
                                            "Capacidad"};
  // The BRA0 sheet has its headers but no rows, so there is nothing in it to match.
  Workbook bra0;
  bra0.add(sheet, make_table(sheet,
                             {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión",
                              "IUS", "Capacidad"},
                             {}));
  // The installation cost of 80 is halved by the use of 50 %; the flag of 1, the full cost
  // fraction and the "RPP" of 0 leave it at 40.
  const Table rows =
      make_table(sheet, columns, {{"INVTR", 1, "N2C1", "", 2020, 1, 1, 0, "I", 100, 50, 3, 10}});
  RunState run = state(bra0);
  const Table out = value_compensaciones(rows, run);
  EXPECT_NEAR(out.at(0, "ValorReconocido").as_double(), 40, 1e-12);
  // Without BRAFO rows the residual columns are not added, so the value follows directly after
  // "NT".
  EXPECT_FALSE(out.has("ARcal"));
  // This sheet takes "CostoInstalacion" and "DescripcionUC" from the catalogue, and not the
  // "ValorInstalado" that the equipment sheet gets.
  std::vector<std::string> tail(out.columns().end() - 9, out.columns().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"_cruce_BRA0", "_cruce_BRAE", "CostoInstalacion",
                                            "Categoria", "DescripcionUC", "FactorValorReconocido",
                                            "NT_UC", "NT", "ValorReconocido"}));

  Table without_use = rows;
  // Dropped from a copy, since the rows themselves are const.
  without_use.drop("Porcentaje uso");
  try {
    value_compensaciones(without_use, run);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "la hoja \"formato5_UC_compensaciones\" no tiene la columna \"Porcentaje uso\"");
  }
}

TEST_F(SimpleRules, DistributionSheetsNeedNoBra0AndLoseTheCostFraction) {
  const char* sheet = "formato12_redes_N1";
  const std::vector<std::string> columns = {"Tipo Inventario",
                                            "IUA ajustado",
                                            "Unidad Constructiva",
                                            "STR construcción",
                                            "Año entrada operación",
                                            "Año salida operación",
                                            "ActivoReconocido",
                                            "ActivoReconocidoVerificador",
                                            "RPP",
                                            "Fracción costo",
                                            "RPP INVTR",
                                            "Cantidad INVTR",
                                            "Cantidad BRAFO",
                                            "Longitud"};
  // The cells that must not be used hold values that would show. The INVA row is valued with "RPP
  // INVTR" and "Cantidad INVTR", 100 × (1 − 0.2) × 3 = 240, and not with the "RPP" of 0.9 or the
  // BRAFO quantity of 99. The cost fraction of 30 would have brought it down to 72.
  const Table rows =
      make_table(sheet, columns,
                 {
                     {"INVA", 1, "N1R1", "", 2020, Cell(), 1, 1, 0.9, 30, 0.2, 3, 99, "12,5"},
                     {"BRAFO", 2, "N1R1", "", 2010, 2017, 1, 1, 0, 30, 0.2, 3, 4, 1},
                 });
  // An empty workbook: these rules do not look for their sheet in the BRA0, which would otherwise
  // be a missing sheet.
  Workbook no_bra0;
  RunState run = state(no_bra0);
  const Table out = value_redes_N1(rows, run);
  EXPECT_NEAR(out.at(0, "ValorReconocido").as_double(), 240, 1e-12);
  // 100 × 4 × (1 − 7 / 35), at its whole cost.
  EXPECT_NEAR(out.at(1, "ValorReconocido").as_double(), 320, 1e-9);
  EXPECT_FALSE(out.has("Fracción costo"));
  EXPECT_FALSE(out.has("_cruce_BRA0"));
  // "12,5" with a comma is a text here, and cleaning turns it into 0, not 12.5. The length has no
  // part in this sheet's value, so the 240 is unaffected.
  EXPECT_EQ(out.at(0, "Longitud"), Cell(0));

  const char* trafos = "formato11_trafos_N1";
  // There is no exit year or cost fraction column: without BRAFO rows the first is not needed, and
  // this sheet does not use the second. The value is 100 × (1 − 0.25) = 75.
  const Table trafo_rows = make_table(
      trafos,
      {"Tipo Inventario", "IUA ajustado", "Unidad Constructiva", "STR construcción",
       "Año entrada operación", "ActivoReconocido", "ActivoReconocidoVerificador", "RPP"},
      {{"INVA", 5, "N1T1", "", 2020, 1, 1, 0.25}});
  const Table trafo_out = value_trafos_N1(trafo_rows, run);
  EXPECT_NEAR(trafo_out.at(0, "ValorReconocido").as_double(), 75, 1e-12);
}

TEST_F(SimpleRules, LineEquipmentCountsItsQuantity) {
  const char* sheet = "formato8_UC_eq_linea";
  Workbook bra0;
  bra0.add(
      sheet,
      make_table(sheet,
                 {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUL"}, {}));
  const Table rows =
      make_table(sheet,
                 {"Tipo Inventario", "IUA ajustado", "Unidad Constructiva", "STR construcción",
                  "Año entrada operación", "ActivoReconocido", "ActivoReconocidoVerificador", "RPP",
                  "Tipo inversión", "Fracción costo", "IUL", "Cantidad"},
                 {{"INVA", 1, "N2Q1", "", 2020, 1, 1, 0.5, "I", 50, 12, 4}});
  // The BRA0 given here has the sheet's headers only; the one row is INVA and needs no match.
  RunState run = state(bra0);
  const Table out = value_eq_linea(rows, run);
  // Flag 1, cost fraction 50 %, "RPP" 0.5, unit value 50 and quantity 4 give 50.
  EXPECT_NEAR(out.at(0, "ValorReconocido").as_double(), 0.5 * 0.5 * 50 * 4, 1e-12);
  EXPECT_FALSE(out.has("DescripcionUC"));  // the default catalogue set
}

// Operands used as read are checked before the rows are reordered, so the
// message names the row of the spreadsheet (the header is row 1).
TEST_F(SimpleRules, TextInAnOperandUsedAsReadNamesTheSpreadsheetRow) {
  const char* sheet = "formato11_trafos_N1";
  const std::vector<std::string> columns = {"Tipo Inventario",
                                            "IUA ajustado",
                                            "Unidad Constructiva",
                                            "STR construcción",
                                            "Año entrada operación",
                                            "Año salida operación",
                                            "ActivoReconocido",
                                            "ActivoReconocidoVerificador",
                                            "RPP"};
  static const struct {
    const char* name;
    const char* column;
    const char* message;  // nullptr: no error
  } cases[] = {
      {"recognition flag", "ActivoReconocido",
       "en la hoja \"formato11_trafos_N1\", columna \"ActivoReconocido\", fila 5, el valor "
       "\"sí\" no es un número"},
      {"exit year of a BRAFO row", "Año salida operación",
       "en la hoja \"formato11_trafos_N1\", columna \"Año salida operación\", fila 5, el valor "
       "\"sí\" no es un número"},
  };
  // Both cases put the same text in the same row, so only the column in the message changes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table read = make_table(sheet, columns,
                            {{"INVA", 1, "N1T1", "", 2020, Cell(), 1, 1, 0},
                             {"CRIFO", 2, "N1T1", "", 2020, Cell(), 1, 1, 0},
                             {"INVA", 3, "N1T1", "", 2020, "sí", 1, 1, 0},  // not read: no BRAFO
                             {"BRAFO", 4, "N1T1", "", 2010, 2017, 1, 1, 0}});
    // If rows that are not valued were checked as well, the message would name row 3 instead of 5.
    read.cells("ActivoReconocido")[1] = Cell("sí");  // a row that is not valued
    // Index 3 is the BRAFO row, the fourth data row, and so row 5 of the spreadsheet.
    read.cells(c.column)[3] = Cell("sí");
    // After the filter the BRAFO row is the third of three. Counting the rows that are left would
    // give row 4, so the number in the message has to come from the row's place in the sheet as
    // read.
    const Table rows = read.filter(ne(read["Tipo Inventario"], Cell("CRIFO")));
    Workbook no_bra0;
    RunState run = state(no_bra0);
    try {
      value_trafos_N1(rows, run);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // Compared whole, because the row number in the middle of the text is what this test is
      // about.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace brae::valuation
