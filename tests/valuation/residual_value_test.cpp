// The BRAFO residual value: the worked example, the life and factor columns at
// their edges (old and new assets, no category, empty years), the replacement
// cost of each sheet, the line sheet's base year, the errors, and the base year
// of a BRA0.
#include "valuation/residual_value.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "table/error.hpp"
#include "test_tables.hpp"

namespace brae::valuation {
namespace {

using testing_tables::cells;
using testing_tables::make_table;

// The order must match the cells listed in row_of, which fills these twenty columns by position. A
// column added or moved here needs the same change there, or the values land under the wrong
// names.
const std::vector<std::string> kColumns = {"Tipo Inventario",
                                           "IUA ajustado",
                                           "Unidad Constructiva",
                                           "Año salida operación",
                                           "Fracción costo",
                                           "RPP",
                                           "Porcentaje uso",
                                           "Año entrada operación BRAFO",
                                           "ValorInstalado",
                                           "CostoInstalacion",
                                           "AreaReconocida",
                                           "Cantidad",
                                           "Cantidad BRAFO",
                                           "CR",
                                           "Factor44",
                                           "Numero de conductores",
                                           "EsConductor",
                                           "Categoria",
                                           "NT_UC",
                                           "ValorReconocido"};

// One row of a sheet, with defaults that give a plain result: entered 2010 and left 2017 is 7
// years of a life of 35, so on the equipment sheet the value is 1000 × 0.5 × (1 − 7 / 35) = 400. A
// test sets only the fields its case is about.
struct Asset {
  Cell tipo = "BRAFO";
  Cell unit = "N2E1";
  Cell entry = 2010;
  Cell exit = 2017;
  Cell categoria = 5;
  Cell nt_uc = 4;
  Cell valor = 1000;
  Cell fraccion = 50;
  Cell es_conductor = 1;
  Cell value = -1;  // the sheet formula's value, which BRAFO rows lose
};

// The cells that are not fields of Asset are fixed and mostly differ from each other, so a wrong
// operand shows in the result: installation cost 500, area 2, quantity 3, BRAFO quantity 4, "CR"
// 777 and "Factor44" 1.17.
std::vector<Cell> row_of(const Asset& a) {
  return {a.tipo,         "id",        a.unit,  a.exit, a.fraccion, 0,   50,   a.entry,
          a.valor,        500,         2,       3,      4,          777, 1.17, 6,
          a.es_conductor, a.categoria, a.nt_uc, a.value};
}

Table sheet_of(const char* sheet, const std::vector<Asset>& assets) {
  std::vector<std::vector<Cell>> rows;
  for (const Asset& a : assets)
    rows.push_back(row_of(a));
  return make_table(sheet, kColumns, rows);
}

// An empty cell or a text must match exactly, a number within a relative 1e-9. For an expected 0
// the tolerance is 0 too, so the value must be exactly 0.
void expect_value(const Cell& actual, const Cell& expected) {
  if (expected.empty() || !expected.is_number()) {
    EXPECT_EQ(actual, expected);
    return;
  }
  ASSERT_TRUE(actual.is_number()) << plain_text(actual);
  EXPECT_NEAR(actual.as_double(), expected.as_double(), 1e-9 * std::abs(expected.as_double()));
}

constexpr const char* kEquipos = "formato9_UC_equipos_SE";

// The old asset has 35 − 10 = 25 years to use up and a factor of 0.98: 1000 × 0.98 × (1 − 22 / 25)
// = 117.6. The new one keeps the full 35 years and a factor of 1. Both cost fractions are 100, so
// they leave the cost as it is.
TEST(ResidualValue, WorkedExample) {
  Asset old_asset;
  old_asset.entry = 2000;
  old_asset.exit = 2022;
  old_asset.fraccion = 100;
  Asset new_asset = old_asset;
  new_asset.entry = 2010;
  new_asset.exit = 2020;
  const Table out = get_BRAFO_val(sheet_of(kEquipos, {old_asset, new_asset}), kEquipos, 2017);
  EXPECT_EQ(cells(out, "ARcal"), (std::vector<Cell>{10, 0}));
  EXPECT_EQ(cells(out, "VUcal"), (std::vector<Cell>{35, 35}));
  expect_value(out.at(0, "CRAcal"), 0.98);
  expect_value(out.at(1, "CRAcal"), 1);
  expect_value(out.at(0, "ValorReconocido"), 117.6);
  expect_value(out.at(1, "ValorReconocido"), 1000 * (1 - 10.0 / 35));
  EXPECT_EQ(out.columns().back(), "ValorReconocido");
}

// With the default cost of 1000 × 0.5 = 500, the cases vary only years, category and level.
// "ARcal" is taken off "VUcal" before the age is divided by it. An age beyond that life gives 0:
// from 2000 to 2030 is 30 years against 25. Where no result can be formed, the value is an empty
// cell and not 0.
TEST(ResidualValue, LifeAndFactorColumnsAtTheirEdges) {
  static const struct {
    const char* name;
    Cell entry, exit, categoria, nt_uc;
    Cell ar, cra, vu, value;
    // The category as it stands in the result: an empty one comes back as 0, which is also why its
    // useful life is 0. An asset that left 5 years after entry is then worth 0, while one that
    // left in its entry year would be 0 / 0 and stays empty.
    Cell categoria_shown;
  } cases[] = {
      {"age beyond the useful life floors at 0", 2000, 2030, 5, 4, 10, 0.98, 35, 0, 5},
      {"found by neither lookup", Cell(), 2020, 5, 4, 0, 0.98, 35, Cell(), 5},
      {"no exit year", 2010, Cell(), 5, 4, 0, 1, 35, Cell(), 5},
      {"no category, old asset", 2000, 2022, Cell(), 4, 10, 0, 0, 0, 0},
      {"no category, new asset, left later", 2010, 2015, Cell(), 4, 0, 1, 0, 0, 0},
      {"no category, new asset, left the same year", 2010, 2010, Cell(), 4, 0, 1, 0, Cell(), 0},
      {"control equipment, old asset", 2000, 2005, 4, 2, 10, 0.0, 10, Cell(), 4},
      {"control centre, old asset at level 0", 2000, 2005, 10, 0, 10, 0.0, 10, Cell(), 10},
      {"category 1 at level 1, old asset", 2000, 2005, 1, 1, 10, Cell(), 35, Cell(), 1},
      {"category 1 at level 1, new asset", 2010, 2017, 1, 1, 0, 1, 35, 400.0, 1},
      {"category held as a fraction", 2010, 2017, 5.0, 4, 0, 1, 35, 400.0, 5},
      {"level 5 is filed as 4", 2000, 2022, 5, 5, 10, 0.98, 35, 58.8, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asset a;
    a.entry = c.entry;
    a.exit = c.exit;
    a.categoria = c.categoria;
    a.nt_uc = c.nt_uc;
    const Table out = get_BRAFO_val(sheet_of(kEquipos, {a}), kEquipos, 2017);
    // "ARcal", "VUcal" and "Categoria" are compared exactly, the factor and the value within the
    // tolerance of expect_value.
    EXPECT_EQ(out.at(0, "ARcal"), c.ar);
    expect_value(out.at(0, "CRAcal"), c.cra);
    EXPECT_EQ(out.at(0, "VUcal"), c.vu);
    expect_value(out.at(0, "ValorReconocido"), c.value);
    EXPECT_EQ(out.at(0, "Categoria"), c.categoria_shown);
  }
}

TEST(ResidualValue, ReplacementCostAndUseFractionOfEachSheet) {
  // Cost fraction 50 and use 50 %, entered 2010, left 2017: 0.8 of the life left.
  static const struct {
    const char* sheet;
    const char* unit;
    Cell entry, exit;
    Cell es_conductor;
    // On the line sheet an entry year up to and including the base year takes the cost from "CR"
    // (777); a later one builds it from "Factor44", "ValorInstalado" and "Cantidad", doubled here
    // when "EsConductor" is 1. An asset entered in 2018 is on the second path for base year 2017
    // and on the first for 2018.
    std::int64_t base_year;
    // Written out as factors, so that each sheet's formula can be read off. The use percentage
    // counts only on formato4, formato5 and formato6, and the cost fraction on all but formato11
    // and formato12. The unit N0P13 is also multiplied by the area of 2, while N0P12 is not.
    double value;
  } cases[] = {
      {"formato4_UC_transformadores", "N2T1", 2010, 2017, 1, 2017, 500 * 0.5 * 0.5 * 0.8},
      {"formato5_UC_compensaciones", "N2C1", 2010, 2017, 1, 2017, 500 * 0.5 * 0.5 * 0.8},
      {"formato6_UC_SE", "N2S1", 2010, 2017, 1, 2017, 1000 * 0.5 * 0.5 * 0.8},
      {"formato6_UC_SE", "N0P13", 2010, 2017, 1, 2017, 2 * 1000 * 0.5 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2010, 2017, 1, 2017, 777 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2017, 2024, 1, 2017, 777 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2018, 2025, 1, 2017, 1.17 * 1000 * 3 * 2 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2018, 2025, 0, 2017, 1.17 * 1000 * 3 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2018, 2025, Cell(), 2017, 1.17 * 1000 * 3 * 0.5 * 0.8},
      {"formato7_UC_lineas", "N2L1", 2018, 2025, 1, 2018, 777 * 0.5 * 0.8},
      {"formato8_UC_eq_linea", "N2Q1", 2010, 2017, 1, 2017, 1000 * 3 * 0.5 * 0.8},
      {"formato9_UC_equipos_SE", "N2E1", 2010, 2017, 1, 2017, 1000 * 0.5 * 0.8},
      {"formato10_CC", "N0P13", 2010, 2017, 1, 2017, 2 * 1000 * 0.5 * 0.8},
      {"formato10_CC", "N0P12", 2010, 2017, 1, 2017, 1000 * 0.5 * 0.8},
      {"formato11_trafos_N1", "N1T1", 2010, 2017, 1, 2017, 1000 * 0.8},
      {"formato12_redes_N1", "N1R1", 2010, 2017, 1, 2017, 1000 * 4 * 0.8},
  };
  for (const auto& c : cases) {
    // A sheet and unit repeat across cases, so the entry year is added to tell them apart in a
    // failure.
    SCOPED_TRACE(std::string(c.sheet) + " " + c.unit + " entered " + plain_text(c.entry));
    Asset a;
    a.unit = c.unit;
    a.entry = c.entry;
    a.exit = c.exit;
    a.es_conductor = c.es_conductor;
    const Table out = get_BRAFO_val(sheet_of(c.sheet, {a}), c.sheet, c.base_year);
    expect_value(out.at(0, "ValorReconocido"), c.value);
  }
}

TEST(ResidualValue, InventoryRowsKeepTheirValueAndComeFirst) {
  Asset inva;
  inva.tipo = "INVA";
  // A negative value, which the residual formula could not give because it floors at 0: finding it
  // in the result shows that the row kept its own value.
  inva.value = -12.5;
  Asset brafo;
  Asset invtr = inva;
  invtr.tipo = "INVTR";
  invtr.value = 3;
  // The BRAFO row is given first and must come out last, while the two inventory rows keep their
  // order. The labels then run 0, 1, 2 in the new order.
  const Table out = get_BRAFO_val(sheet_of(kEquipos, {brafo, inva, invtr}), kEquipos, 2017);
  EXPECT_EQ(cells(out, "Tipo Inventario"), (std::vector<Cell>{"INVA", "INVTR", "BRAFO"}));
  EXPECT_EQ(out.at(0, "ValorReconocido"), Cell(-12.5));
  EXPECT_EQ(out.at(1, "ValorReconocido"), Cell(3));
  // The calculated columns exist for the whole sheet, but stay empty on rows that are not BRAFO.
  EXPECT_EQ(out.at(0, "ARcal"), Cell());
  EXPECT_EQ(out.labels(), (std::vector<std::int64_t>{0, 1, 2}));
  // "ValorReconocido" was already the last column of the input, so it has to move behind the three
  // new ones.
  std::vector<std::string> tail(out.columns().end() - 4, out.columns().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"ARcal", "CRAcal", "VUcal", "ValorReconocido"}));
}

TEST(ResidualValue, SheetWithoutBrafoRowsComesBackUnchangedWithTheValueLast) {
  Asset inva;
  inva.tipo = "INVA";
  for (const char* sheet : {kEquipos, "formato12_redes_N1"}) {
    SCOPED_TRACE(sheet);
    Table df = sheet_of(sheet, {inva, inva});
    // Puts another column last, so the check on the final column shows that "ValorReconocido" is
    // moved even when there is nothing to calculate.
    df.move_to_end("RPP");
    df.drop("Año salida operación");  // not read without BRAFO rows
    const Table out = get_BRAFO_val(df, sheet, 2017);
    EXPECT_EQ(out.rows(), 2u);
    EXPECT_FALSE(out.has("ARcal"));
    EXPECT_EQ(out.columns().back(), "ValorReconocido");
    // The cost fraction is dropped from the distribution sheet even without BRAFO rows, and kept
    // on the equipment sheet.
    EXPECT_EQ(out.has("Fracción costo"), std::string(sheet) == kEquipos);
  }
}

TEST(ResidualValue, DistributionSheetsLeaveWithoutCostFraction) {
  for (const char* sheet : {"formato11_trafos_N1", "formato12_redes_N1"}) {
    SCOPED_TRACE(sheet);
    const Table out = get_BRAFO_val(sheet_of(sheet, {Asset{}}), sheet, 2017);
    EXPECT_FALSE(out.has("Fracción costo"));
  }
}

TEST(ResidualValue, ErrorsNameTheSheetTheRowAndTheValue) {
  static const struct {
    const char* name;
    // A level must exist for the category even when the asset is new and its factor would be 1:
    // category 1 has level 1, as an earlier test shows, but not level 0.
    Cell categoria, nt_uc;
    const char* message;
  } cases[] = {
      // A failed lookup names the UC code its category and level come from.
      {"category outside the table", 13, 4,
       "activo \"id\", unidad constructiva \"N2E1\": la tabla CRA no tiene la categoría \"13\""},
      {"level the category lacks, new asset", 1, 0,
       "activo \"id\", unidad constructiva \"N2E1\": la tabla CRA no tiene el nivel 0"},
      {"category in letters", "cinco", 4,
       "columna \"Categoria\", activo \"id\", el valor \"cinco\" no es un número"},
      {"level in letters", 5, "X",
       "columna \"NT_UC\", activo \"id\", el valor \"X\" no es un número"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Asset a;
    a.categoria = c.categoria;
    a.nt_uc = c.nt_uc;
    try {
      get_BRAFO_val(sheet_of(kEquipos, {a}), kEquipos, 2017);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      // Only part of the text is compared; the sheet name is checked on its own because these
      // parts do not contain it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("formato9_UC_equipos_SE"), std::string::npos)
          << e.what();
    }
  }
  Table without_exit = sheet_of(kEquipos, {Asset{}});
  // Unlike the sheet without BRAFO rows, this one has a row whose age needs the exit year, so the
  // missing column is an error.
  without_exit.drop("Año salida operación");
  EXPECT_THROW(get_BRAFO_val(without_exit, kEquipos, 2017), Error);
  Table text_cost = sheet_of("formato12_redes_N1", {Asset{}});
  // The replacement cost of this sheet is multiplied by "Cantidad BRAFO", so a text there must
  // stop the calculation.
  text_cost.set("Cantidad BRAFO", Cell("cuatro"));
  EXPECT_THROW(get_BRAFO_val(text_cost, "formato12_redes_N1", 2017), Error);
}

TEST(ResidualValue, InputIsNotChanged) {
  const Table df = sheet_of(kEquipos, {Asset{}, Asset{}});
  // A copy taken before the call. The result of the call is dropped, since only its effect on the
  // input matters here.
  const Table before = df;
  get_BRAFO_val(df, kEquipos, 2017);
  testing_tables::expect_same_content(df, before);
}

// The year must be a number, whole or fractional, in the entry year column. The text "2018" or a
// 2018 among the exit years leaves the base year at 2017.
TEST(BaseYear, Is2018OnlyWhenSomeBra0EntryYearIsTheNumber2018) {
  static const struct {
    const char* name;
    Cell year;
    const char* column;
    std::int64_t base_year;
  } cases[] = {
      {"whole 2018", 2018, "Año entrada operación", 2018},
      {"fraction 2018", 2018.0, "Año entrada operación", 2018},
      {"text 2018", "2018", "Año entrada operación", 2017},
      {"2018 in another column", 2018, "Año salida operación", 2017},
      {"no 2018", 2017, "Año entrada operación", 2017},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook bra0;
    // A sheet without any year column comes first, so the search has to pass over it and go on to
    // the next.
    bra0.add("formato2_basicaSE", make_table("formato2_basicaSE", {"IUS"}, {{1}}));
    // The year under test is in the last row, behind another year and an empty cell, so a search
    // that stops early would miss it.
    bra0.add("formato9_UC_equipos_SE",
             make_table("formato9_UC_equipos_SE", {c.column}, {{2001}, {Cell()}, {c.year}}));
    EXPECT_EQ(check_2018_BRA0(bra0), c.base_year == 2018);
    EXPECT_EQ(base_year_of(bra0), c.base_year);
  }
  // With no sheets there is nothing to find, and the base year falls back to 2017.
  EXPECT_FALSE(check_2018_BRA0(Workbook()));
  EXPECT_EQ(base_year_of(Workbook()), 2017);
}

}  // namespace
}  // namespace brae::valuation
