// The check functions: the unit level "NT_UC", the factor formula of each
// sheet, the line sheet's conductor rows and inventory type, columns kept in
// place, and the errors for missing columns and texts in uncleaned operands.
#include "valuation/checks.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "table/error.hpp"
#include "test_tables.hpp"

namespace brae::valuation {
namespace {

using testing_tables::cells;
using testing_tables::make_table;

// Tests the functions that add a unit's level and its recognition factor to a sheet. The level,
// "NT_UC", comes from the unit code alone and is tested first through nivel_tension_UC(); the
// validar functions then write it together with "FactorValorReconocido", straight into the table
// they are given. The remaining tests cover the formula of each sheet, empty operands, the special
// rules for lines, and the errors for operands that are missing or still text.
TEST(NivelTensionUC, MapsEachCodeByItself) {
  // The character after the first decides: 5 and 6 become 4, C becomes 0 and other digits stand
  // for themselves, so "N5T2" gives 4 and "N7X" gives 7. Another letter is kept as text, as in
  // "NXL1". A code with no second character, an empty cell or a number such as 12 gives an empty
  // level.
  static const struct {
    Cell code;
    Cell level;
  } cases[] = {
      {"N1P1", 1}, {"N5T2", 4}, {"N6L1", 4},   {"NCL1", 0},   {"N0P13", 0},     {"N4L93", 4},
      {"N7X", 7},  {"N9", 9},   {"NXL1", "X"}, {"N", Cell()}, {Cell(), Cell()}, {12, Cell()},
  };
  std::vector<std::vector<Cell>> rows;
  for (const auto& c : cases)
    rows.push_back({c.code});
  Table df = make_table("formato9_UC_equipos_SE", {"Unidad Constructiva"}, rows);
  nivel_tension_UC(df);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(plain_text(cases[i].code));
    EXPECT_EQ(df.at(i, "NT_UC"), cases[i].level);
    // The kind is compared too, so that a level must match as a whole number, text or empty cell
    // and not just by value.
    EXPECT_EQ(df.at(i, "NT_UC").kind(), cases[i].level.kind());
  }
}

// Holds the operands of all eight formulas below, so the same row can go through each check,
// including those that ignore some of the columns.
const std::vector<std::string> kColumns = {"Unidad Constructiva", "ActivoReconocido",
                                           "Fracción costo", "Porcentaje uso", "RPP"};

TEST(Checks, FactorOfEachSheet) {
  using Check = Table& (*)(Table&);
  // ActivoReconocido 2, Fracción costo 50, Porcentaje uso 40, RPP 0.25.
  static const struct {
    const char* name;
    Check check;
    // Percentages count as hundredths and RPP is taken off 1, so the operands become 2, 0.5, 0.4
    // and 0.75. The three forms give 0.3 with cost and use, 0.75 with cost only and 1.5 with
    // neither.
    double factor;
  } cases[] = {
      {"validar_trafos", validar_trafos, 2 * 0.5 * 0.4 * 0.75},
      {"validar_compensaciones", validar_compensaciones, 2 * 0.5 * 0.4 * 0.75},
      {"validar_ucse", validar_ucse, 2 * 0.5 * 0.4 * 0.75},
      {"validar_eqlin", validar_eqlin, 2 * 0.5 * 0.75},
      {"validar_eqse", validar_eqse, 2 * 0.5 * 0.75},
      {"validar_uccc", validar_uccc, 2 * 0.5 * 0.75},
      {"validar_trafos_distribucion", validar_trafos_distribucion, 2 * 0.75},
      {"validar_redes_distribucion", validar_redes_distribucion, 2 * 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table df = make_table("hoja", kColumns, {{"N2E1", 2, 50, 40, 0.25}});
    Table& out = c.check(df);
    // The check returns the very table it was given, so the results are read from df afterwards.
    EXPECT_EQ(&out, &df);
    std::vector<std::string> columns = kColumns;
    // New result columns go to the end, the factor before the level; this order is part of what is
    // tested.
    columns.insert(columns.end(), {"FactorValorReconocido", "NT_UC"});
    EXPECT_EQ(df.columns(), columns);
    EXPECT_NEAR(df.at(0, "FactorValorReconocido").as_double(), c.factor, 1e-12);
    EXPECT_EQ(df.at(0, "NT_UC"), Cell(2));
  }
}

TEST(Checks, EmptyOperandsGiveAnEmptyFactorAndExistingColumnsStayInPlace) {
  // Both result columns already exist, out of their usual order and with old values 9 and 7, to
  // show that they are overwritten without being moved.
  Table df = make_table(
      "formato12_redes_N1",
      {"NT_UC", "Unidad Constructiva", "ActivoReconocido", "RPP", "FactorValorReconocido"},
      {{9, "N1R1", Cell(), 0, 7}, {9, "N1R1", 1, Cell(), 7}, {9, "N1R1", 1, 0.5, 7}});
  validar_redes_distribucion(df);
  EXPECT_EQ(df.columns(),
            (std::vector<std::string>{"NT_UC", "Unidad Constructiva", "ActivoReconocido", "RPP",
                                      "FactorValorReconocido"}));
  // An empty operand is not read as zero: it empties the factor, and the old 7 does not survive.
  // The third row gives 1 × (1 − 0.5) = 0.5.
  EXPECT_EQ(cells(df, "FactorValorReconocido"), (std::vector<Cell>{Cell(), Cell(), 0.5}));
  EXPECT_EQ(cells(df, "NT_UC"), (std::vector<Cell>{1, 1, 1}));
}

TEST(Checks, LineFactorUsesTheConductorsOfConductorRowsForEveryRowType) {
  const std::vector<std::string> columns = {"Tipo Inventario",
                                            "Unidad Constructiva",
                                            "ActivoReconocido",
                                            "Factor44",
                                            "Fracción costo",
                                            "Numero de conductores",
                                            "RPP",
                                            "EsConductor"};
  // Only a row whose "EsConductor" is 1 is multiplied by conductors / 3. The second row therefore
  // ignores its 6 conductors and stays at 1.17, and the empty flag of the third counts as no
  // conductor: 0.5 × (1 − 0.2) = 0.4.
  const std::vector<std::vector<Cell>> rows = {
      {"INVA", "N2L1", 1, 1, 100, 6, 0, 1},         // conductor: 1 × 6 / 3
      {"BRAFO", "N2L1", 1, 1.17, 100, 6, 0, 0},     // no conductor
      {"INVTR", "N2L1", 1, 1, 50, 6, 0.2, Cell()},  // unit not in the catalogue
  };
  Table df = make_table("formato7_UC_lineas", columns, rows);
  // The inventory type passed here does not select rows: with "INVA", the BRAFO and INVTR rows get
  // a factor too.
  validar_lineas(df, "INVA", Cell(3));
  EXPECT_NEAR(df.at(0, "FactorValorReconocido").as_double(), 2, 1e-12);
  EXPECT_NEAR(df.at(1, "FactorValorReconocido").as_double(), 1.17, 1e-12);
  EXPECT_NEAR(df.at(2, "FactorValorReconocido").as_double(), 0.4, 1e-12);

  Table other = make_table("formato7_UC_lineas", columns, rows);
  // With "BRAFO" the factor column is not even created, but the level is still filled for all
  // rows.
  validar_lineas(other, "BRAFO", Cell(3));
  EXPECT_FALSE(other.has("FactorValorReconocido"));
  EXPECT_EQ(cells(other, "NT_UC"), (std::vector<Cell>{2, 2, 2}));
}

TEST(Checks, MissingColumnsAndTextsInUncleanedOperandsEndTheRun) {
  static const struct {
    const char* name;
    const char* column;
    Cell value;  // empty: the column is dropped
    const char* message;
  } cases[] = {
      {"missing use percentage", "Porcentaje uso", Cell(),
       "no tiene la columna \"Porcentaje uso\""},
      {"missing unit code", "Unidad Constructiva", Cell(),
       "no tiene la columna \"Unidad Constructiva\""},
      {"text recognition flag", "ActivoReconocido", "sí", "ActivoReconocido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Table df = make_table("formato5_UC_compensaciones", kColumns, {{"N2C1", 1, 100, 100, 0}});
    if (c.value.empty()) {
      df.drop(c.column);
    } else {
      // A single value replaces the whole column, so the text stands where the formula needs a
      // number.
      df.set(c.column, c.value);
    }
    try {
      validar_compensaciones(df);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // Only a part of the message is compared, but the sheet must be named as well, so that the
      // user can find the faulty input.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("formato5_UC_compensaciones"), std::string::npos)
          << e.what();
    }
  }
  // "0,2" is still text because clean_cols() has not run on this table; the check throws instead
  // of converting it.
  Table redes = make_table("formato12_redes_N1", {"Unidad Constructiva", "ActivoReconocido", "RPP"},
                           {{"N1R1", 1, "0,2"}});
  EXPECT_THROW(validar_redes_distribucion(redes), Error);
}

}  // namespace
}  // namespace brae::valuation
