// The control-centre rule on small sheets: the master-station control house
// valued over the largest area of its inventory type, the report of types with
// several, category 10, and the residual value of a BRAFO house.
#include <gtest/gtest.h>

#include <sstream>

#include "valuation/sheet_rules.hpp"

// The cases name only the fields that differ from a typical row; the others
// keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brae::valuation {
namespace {

// cc_sheet fills its rows by position, so a column added or moved here needs the same change
// there.
const std::vector<std::string> kSheetColumns = {"Tipo Inventario",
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

// The units of cc_catalogues give only the first five columns, in this order; the other eight stay
// empty.
const std::vector<std::string> kCatalogueColumns = {
    "Unidad Constructiva", "ValorInstalado", "Categoria",        "AreaReconocida",
    "DescripcionUC",       "TipoUC",         "CostoInstalacion", "ValorUnitMVA",
    "Configuracion",       "TipoBahiaCelda", "TipoBahiaCeldaMC", "TipoLinea",
    "EsConductor"};

// The house N0P13 is worth 1000 per unit of area, written "1.000" with a point for the thousands.
// Its catalogue category is 4, so the 10 expected later can only come from the rule. N0P30 has the
// largest area, 120, although it is not a house. The second catalogue is empty but has the same
// columns.
reference::Catalogues cc_catalogues() {
  Table cap14("UC_Capitulo14.csv", kCatalogueColumns);
  for (std::vector<Cell> unit : std::vector<std::vector<Cell>>{
           {"N0P13", "1.000", 4, 50, "casa de control de estación maestra"},
           {"N0P20", "10", 10, 80, "equipo de centro de control"},
           {"N0P30", "10", 10, 120, "otro equipo"}}) {
    // Fills the five given cells up to the thirteen columns with empty ones, so the row is as wide
    // as the table.
    unit.resize(kCatalogueColumns.size());
    cap14.add_row(unit);
  }
  return {cap14, Table("UC_Capitulo15.csv", kCatalogueColumns)};
}

// By default a recognised INVA master-station house that entered in 2020 and has not left. The
// cases use designated initialisers, which C++ accepts only in the order of declaration, so moving
// a field breaks them.
struct Unit {
  Cell type = "INVA";
  Cell unit = "N0P13";
  Cell verified = 1;
  Cell id = 1;
  Cell entry_year = 2020;
  Cell exit_year;
};

// The values no case varies are fixed here: investment type "I", cost fraction 100, "RPP" 0 and
// substation 1.
Table cc_sheet(const std::vector<Unit>& units) {
  Table t("formato10_CC", kSheetColumns);
  for (const Unit& u : units) {
    t.add_row({u.type, u.id, u.unit, "", u.entry_year, u.exit_year, 1, u.verified, 0, "I", 100, 1});
  }
  return t;
}

// Keeps together what one run needs. The report goes to out, which stays readable after value
// returns because it belongs to this struct and not to the RunState.
struct CentreRun {
  Workbook bra0;
  Workbook listas;
  reference::Catalogues catalogues = cc_catalogues();
  std::ostringstream out;

  // Each row gives identifier, entry year, inventory type, investment type and substation. Without
  // rows the sheet is still added, with its headings only.
  CentreRun(const std::vector<std::vector<Cell>>& bra0_rows = {}) {
    Table t("formato10_CC",
            {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUS"});
    for (const auto& row : bra0_rows)
      t.add_row(row);
    bra0.add("formato10_CC", t);
  }
  // The state is built anew for each call, but out is not cleared, so a second call on the same
  // run would add to the earlier report.
  Table value(const Table& sheet) {
    RunState state{bra0, listas, catalogues, 2017, std::nullopt, std::nullopt, out};
    return value_CC(sheet, state);
  }
};

Table rows_of(const Table& valued, const char* unit) {
  return valued.filter(eq(valued["Unidad Constructiva"], Cell(unit)));
}

// The largest area is sought among all INVA units and not only the houses: of 50, 80 and 120 the
// house takes 120 and is worth 1000 x 120 = 120000. The INVTR house stays at 1000 x 50 = 50000.
TEST(ControlCentreRule, SingleMasterStationHouseTakesTheLargestAreaOfItsType) {
  CentreRun run;
  const Table valued = run.value(cc_sheet({{.unit = "N0P13", .id = 1},
                                           {.unit = "N0P20", .id = 2},
                                           {.unit = "N0P30", .id = 3},
                                           {.type = "INVTR", .unit = "N0P13", .id = 4}}));
  const Table houses = rows_of(valued, "N0P13");
  ASSERT_EQ(houses.rows(), 2u);
  // The INVA house takes the largest INVA area; the INVTR house, alone in its
  // type, its own catalogue area.
  const double expected_area[] = {120, 50};
  for (std::size_t i = 0; i < houses.rows(); ++i) {
    EXPECT_EQ(houses.at(i, "AreaReconocida"), Cell(expected_area[i])) << i;
    EXPECT_NEAR(houses.at(i, "ValorReconocido").as_double(), 1000.0 * expected_area[i], 1e-9) << i;
    EXPECT_EQ(houses.at(i, "Categoria"), Cell(10)) << i;
  }
  // The other units keep their areas and values.
  EXPECT_EQ(rows_of(valued, "N0P20").at(0, "AreaReconocida"), Cell(80));
  // The value stays 10 and is not multiplied by the area of 80; only the house is valued by area.
  EXPECT_NEAR(rows_of(valued, "N0P20").at(0, "ValorReconocido").as_double(), 10, 1e-9);
  // Two houses stand on the sheet but only one in each type, so nothing is reported: the count is
  // kept by inventory type.
  EXPECT_EQ(run.out.str(), "");
}

// With several houses in a type the rule leaves them as they were: area 50 although a unit of 120
// is present, and value 1000 without the area factor. Each such type gives one line, first the
// three INVA houses and then the two BRAFO ones.
TEST(ControlCentreRule, SeveralHousesOfATypeAreOnlyReported) {
  CentreRun run({{20, 2015, "INVA", "I", 1}, {21, 2015, "INVA", "I", 1}});
  const Table valued = run.value(cc_sheet({{.id = 1},
                                           {.id = 2},
                                           {.id = 3},
                                           {.unit = "N0P30", .id = 9},
                                           {.type = "BRAFO", .id = 20, .exit_year = 2020},
                                           {.type = "BRAFO", .id = 21, .exit_year = 2020}}));
  EXPECT_EQ(run.out.str(),
            "hay 3 casas de control de estación maestra\n"
            "hay 2 casas de control de estación maestra\n");
  // The condition is built from the same selection it filters, five houses, and not from the whole
  // sheet, whose rows would not line up with it.
  const Table inva_houses =
      rows_of(valued, "N0P13")
          .filter(eq(rows_of(valued, "N0P13")["Tipo Inventario"], Cell("INVA")));
  ASSERT_EQ(inva_houses.rows(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(inva_houses.at(i, "AreaReconocida"), Cell(50));
    EXPECT_NEAR(inva_houses.at(i, "ValorReconocido").as_double(), 1000, 1e-9);
  }
}

// Only recognised houses count towards "several": the second has verifier 0, so the first is still
// the single one of its type. The area of 120 is nevertheless written to both, and the value of
// the second is 0 because it is not recognised.
TEST(ControlCentreRule, UnrecognisedHouseSharesTheAreaButIsWorthNothing) {
  CentreRun run;
  const Table valued =
      run.value(cc_sheet({{.id = 1}, {.verified = 0, .id = 2}, {.unit = "N0P30", .id = 3}}));
  const Table houses = rows_of(valued, "N0P13");
  ASSERT_EQ(houses.rows(), 2u);
  EXPECT_EQ(houses.at(1, "AreaReconocida"), Cell(120));
  EXPECT_NEAR(houses.at(1, "ValorReconocido").as_double(), 0, 1e-12);
}

TEST(ControlCentreRule, BrafoHouseIsDepreciatedOverTenYearsAsCategoryTen) {
  // Found in the BRA0: entered 2015 (after 2007: factor 1), left 2020, 10 years
  // of useful life: 1000 x 50 x (1 - 5/10).
  CentreRun later({{30, 2015, "INVA", "I", 1}});
  // The row's own entry year is the default 2020, equal to its exit year. Taking the age from it
  // would give 0 years and the full 50000; the year 2015 of the BRA0 gives 5 years and 25000.
  const Table valued = later.value(cc_sheet({{.type = "BRAFO", .id = 30, .exit_year = 2020}}));
  ASSERT_EQ(valued.rows(), 1u);
  EXPECT_EQ(valued.at(0, "Categoria"), Cell(10));
  EXPECT_NEAR(valued.at(0, "ValorReconocido").as_double(), 1000.0 * 50 * 0.5, 1e-9);

  // Entered 2005: category 10 at level 0 has factor 0 and a useful life of 10
  // years, all taken off: 0 x (1 - age/0) is empty.
  CentreRun earlier({{31, 2005, "INVA", "I", 1}});
  const Table old = earlier.value(cc_sheet({{.type = "BRAFO", .id = 31, .exit_year = 2020}}));
  // The result must be an empty cell and not 0: the age of 15 years divided by 0 is infinite, and
  // 0 times infinity is not a number.
  EXPECT_TRUE(old.at(0, "ValorReconocido").empty());
}

}  // namespace
}  // namespace brae::valuation
