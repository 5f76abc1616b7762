// Control houses of substations: bay and cell counts, four-digit "IUS", level,
// row order, general-area flag, area and value.
#include "valuation/control_houses.hpp"

#include <gtest/gtest.h>

#include "substation_fixture.hpp"
#include "table/error.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::Defaults;
using substation_fixture::Row;
using substation_fixture::row_where;
using substation_fixture::sheet_of;
using substation_fixture::small_listas;
using testing_tables::cells;

// The substation sheet as it stands once every unit has its base value: a
// recognised bay of investment type "II" at level 4 of substation 10, worth 1000.
const Defaults& units_with_base_value() {
  // "IUS" is still the number 10 here, so the conversion to "0010" is part of what control_houses
  // has to do. The count columns and "tiene_AG" are absent because it adds them.
  static const Defaults columns = {
      {"Tipo Inventario", Cell("INVA")},
      {"IUA ajustado", Cell("u")},
      {"Unidad Constructiva", Cell("N4S1")},
      {"STR construcción", Cell("*A*")},
      {"Año entrada operación", Cell(2020)},
      {"ActivoReconocidoVerificador", Cell(1)},
      {"RPP", Cell(0)},
      {"Tipo inversión", Cell("II")},
      {"Fracción costo", Cell(100)},
      {"Porcentaje uso", Cell(100)},
      {"IUS", Cell(10)},
      {"ValorInstalado", Cell(1000)},
      {"TipoUC", Cell("Bahia")},
      {"AreaReconocida", Cell(0)},
      {"TipoBahiaCelda", Cell("Bahia")},
      {"TipoBahiaCeldaMC", Cell("BahiaMC")},
      {"NT_UC", Cell(4)},
      {"NT", Cell(4)},
      {"ValorReconocido", Cell(1000)},
  };
  return columns;
}

// A control house worth 2 per square metre, of level 0 by its own code.
Row control_house(const char* id, Row values = {}) {
  // Without a "TipoBahiaCeldaMC" the house is not counted as a bay or cell of its own substation.
  // Its level starts at 0, so a level of 4 in a result must have come from the other units.
  Row row = {{"IUA ajustado", Cell(id)},
             {"Unidad Constructiva", Cell("N0P13")},
             {"TipoUC", Cell("CasaControl")},
             {"TipoBahiaCelda", Cell()},
             {"TipoBahiaCeldaMC", Cell()},
             {"NT_UC", Cell(0)},
             {"NT", Cell(0)},
             {"ValorInstalado", Cell(2)},
             {"ValorReconocido", Cell(2)}};
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

Row cell_unit(Row values = {}) {
  // The count goes by "TipoBahiaCeldaMC"; a unit with that column empty is not counted, whatever
  // its "TipoBahiaCelda" says.
  Row row = {{"Unidad Constructiva", Cell("N4S2")},
             {"TipoUC", Cell("Celda")},
             {"TipoBahiaCelda", Cell("Celda")},
             {"TipoBahiaCeldaMC", Cell("CeldaMC")}};
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

// An empty Row gives one default bay, so a case lists only what differs from it.
Table sheet(const std::vector<Row>& rows) {
  return sheet_of("formato6_UC_SE", units_with_base_value(), rows);
}

// Both houses count three bays and one cell of their own entry year, so their areas differ only by
// the general area: 183.75 - 75 = 108.75. It goes to the 2020 house, the earliest of the
// substation, and the 2022 house has flag 0. The bay of type "IV" counts like type "II".
TEST(ControlHouses, AreaCountsGeneralAreaBaysAndCellsOfItsYear) {
  const std::vector<Row> rows = {
      control_house("casa 2020"),
      {},
      {},
      {},
      cell_unit(),
      // Not counted: no common-module kind, not recognised, investment type "I".
      {{"TipoBahiaCeldaMC", Cell()}},
      {{"ActivoReconocidoVerificador", Cell(0)}},
      {{"Tipo inversión", Cell("I")}},
      control_house("casa 2022", {{"Año entrada operación", Cell(2022)}}),
      {{"Año entrada operación", Cell(2022)}, {"Tipo inversión", Cell("IV")}},
      {{"Año entrada operación", Cell(2022)}},
      {{"Año entrada operación", Cell(2022)}},
      cell_unit({{"Año entrada operación", Cell(2022)}}),
  };

  const Table valued = control_houses(sheet(rows), small_listas());

  ASSERT_EQ(valued.rows(), rows.size());
  // Control houses move after every other unit.
  EXPECT_EQ(valued.at(11, "IUA ajustado"), Cell("casa 2020"));
  EXPECT_EQ(valued.at(12, "IUA ajustado"), Cell("casa 2022"));
  // The rows are numbered anew after the move. With its old label the last row, "casa 2022", would
  // still carry 8.
  EXPECT_EQ(valued.labels().back(), 12);
  static const struct {
    const char* house;
    Cell bays, cells, flag;
    double area;
  } expected[] = {
      {"casa 2020", Cell(3), Cell(1), Cell(1), 183.75},
      {"casa 2022", Cell(3), Cell(1), Cell(0), 108.75},
  };
  // Each house is found by its identifier, as its position has changed.
  for (const auto& e : expected) {
    SCOPED_TRACE(e.house);
    const std::size_t row = row_where(valued, "IUA ajustado", Cell(e.house));
    EXPECT_EQ(valued.at(row, "NT"), Cell(4));
    EXPECT_EQ(valued.at(row, "Num_Bahias"), e.bays);
    EXPECT_EQ(valued.at(row, "Num_Celdas"), e.cells);
    EXPECT_EQ(valued.at(row, "tiene_AG"), e.flag);
    EXPECT_EQ(valued.at(row, "AreaReconocida"), Cell(e.area));
    // The area replaces the base value of 2 as the factor: 2 x 183.75 = 367.5 and 2 x 108.75 =
    // 217.5.
    EXPECT_EQ(valued.at(row, "ValorReconocido"), Cell(2 * e.area));
  }
  // Other units keep their base value and their area; their flag is 0.
  EXPECT_EQ(valued.at(0, "ValorReconocido"), Cell(1000));
  EXPECT_EQ(valued.at(0, "AreaReconocida"), Cell(0));
  EXPECT_EQ(valued.at(0, "tiene_AG"), Cell(0));
  // The four-digit form is written on every kind of unit and not just on the houses.
  EXPECT_EQ(valued.at(0, "IUS"), Cell("0010"));
}

// Both columns are always added, bays before cells, even when one kind or both are absent. This
// differs from the common-module counts, whose order follows the kinds present.
TEST(ControlHouses, BayAndCellCountsStandInTheirOrderWhateverKindsAreCounted) {
  static const struct {
    const char* name;
    std::vector<Row> rows;
  } cases[] = {
      {"bays and cells", {{}, cell_unit()}},
      {"only cells", {cell_unit()}},
      {"only bays", {{}}},
      {"nothing counted", {{{"TipoBahiaCeldaMC", Cell()}}}},
  };
  const std::size_t own_columns = units_with_base_value().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table counted = count_bays_and_cells(sheet(c.rows));
    // Stops here if a column is missing, because the two lines below index past the sheet's own
    // columns.
    ASSERT_EQ(counted.width(), own_columns + 2);
    EXPECT_EQ(counted.columns()[own_columns], "Num_Bahias");
    EXPECT_EQ(counted.columns()[own_columns + 1], "Num_Celdas");
  }
}

// The house takes its level from the units of the same substation and inventory type, and the
// level sets the general area: 75 at level 4, 56.25 at level 3 and 0 at level 2. Units at level 10
// or without level do not take part, so a house with nothing else keeps level 0 and gets no area.
TEST(ControlHouses, GeneralAreaDependsOnTheHighestLevelOfTheSameInventoryType) {
  static const struct {
    const char* name;
    Row unit;
    Cell level;
    double area;
  } cases[] = {
      {"level 4", {}, Cell(4), 75},
      {"level 3", {{"NT", Cell(3)}}, Cell(3), 56.25},
      {"level 2", {{"NT", Cell(2)}}, Cell(2), 0},
      {"three-winding units are left out", {{"NT", Cell(10)}}, Cell(0), 0},
      {"units without level are left out", {{"NT", Cell()}}, Cell(0), 0},
      {"another inventory type", {{"Tipo Inventario", Cell("INVTR")}}, Cell(0), 0},
      {"another substation", {{"IUS", Cell(11)}}, Cell(0), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Row unit = c.unit;
    unit["TipoBahiaCeldaMC"] = Cell();  // no bays or cells counted
    // The house is given first but checked at row 1, since houses move behind the other units.
    const Table valued = control_houses(sheet({control_house("casa"), unit}), small_listas());
    EXPECT_EQ(valued.at(1, "NT"), c.level);
    EXPECT_EQ(valued.at(1, "AreaReconocida"), Cell(c.area));
  }
}

// The house on the sheet entered in 2020 and is alone, so only the listed row can take its flag
// away. That needs a strictly earlier year in the same substation: 2015 does it, while 2020, 2021
// and an empty year do not. Substation 100 becomes "0100" and is not confused with "0010".
TEST(ControlHouses, EarlierControlHousesOfTheBaseInventoryTakeTheGeneralArea) {
  static const struct {
    const char* name;
    std::vector<Row> listed;
    Cell flag;
  } cases[] = {
      {"earlier year in CasasControl",
       {{{"IUS", Cell(10)}, {"Año entrada operación", Cell(2015)}}},
       Cell(0)},
      {"identifier as text of digits",
       {{{"IUS", Cell("0010")}, {"Año entrada operación", Cell(2015)}}},
       Cell(0)},
      {"same year, as a fraction",
       {{{"IUS", Cell(10)}, {"Año entrada operación", Cell(2020.0)}}},
       Cell(1)},
      {"later year", {{{"IUS", Cell(10)}, {"Año entrada operación", Cell(2021)}}}, Cell(1)},
      {"earlier year without year",
       {{{"IUS", Cell(10)}, {"Año entrada operación", Cell()}}},
       Cell(1)},
      {"other substation", {{{"IUS", Cell(100)}, {"Año entrada operación", Cell(1990)}}}, Cell(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table valued = control_houses(sheet({control_house("casa")}), small_listas({}, c.listed));
    ASSERT_EQ(valued.rows(), 1u);
    EXPECT_EQ(valued.at(0, "tiene_AG"), c.flag);
  }
}

// The earliest year is sought across inventory types, so the INVA and the BRAFO house of 2020 both
// keep the flag and the one of 2021 loses it. The listed house of the same year must not add rows:
// three go in and three come out.
TEST(ControlHouses, HousesOfTheSameSubstationAndYearAreAllEarliestWithoutRepeatingRows) {
  const Table valued = control_houses(
      sheet({control_house("inva"), control_house("brafo", {{"Tipo Inventario", Cell("BRAFO")}}),
             control_house("otra", {{"Año entrada operación", Cell(2021)}})}),
      small_listas({}, {{{"IUS", Cell(10)}, {"Año entrada operación", Cell(2020)}}}));
  EXPECT_EQ(cells(valued, "IUA ajustado"),
            (std::vector<Cell>{Cell("inva"), Cell("brafo"), Cell("otra")}));
  EXPECT_EQ(cells(valued, "tiene_AG"), (std::vector<Cell>{Cell(1), Cell(1), Cell(0)}));
}

// Leading zeros are dropped before the padding, so "00045" and "45" both give "0045". Four digits
// are a minimum: 12345 is not cut. An empty identifier stays empty at this step.
TEST(ControlHouses, SubstationIdentifiersTakeTheirFourDigitForm) {
  static const struct {
    Cell ius;
    Cell expected;
  } cases[] = {
      {Cell(123), Cell("0123")},     {Cell(123.0), Cell("0123")},  {Cell("45"), Cell("0045")},
      {Cell("00045"), Cell("0045")}, {Cell(12345), Cell("12345")}, {Cell(), Cell()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plain_text(c.ius));
    Table df = sheet({{{"IUS", c.ius}}});
    // Changes the table in place, hence a table of its own for each case.
    four_digit_sheet_IUS(df);
    EXPECT_EQ(df.at(0, "IUS"), c.expected);
  }
}

TEST(ControlHouses, UnusableIdentifiersAndMissingSheetsEndTheRun) {
  // Only lends its "f4_UC_trafos" sheet to the pruned workbook, which is the one that lacks
  // "CasasControl".
  Workbook without_houses = small_listas();
  Workbook pruned("LISTAS_prueba.xlsx");
  pruned.add("f4_UC_trafos", without_houses.sheet("f4_UC_trafos"));
  // Messages about the listas name the row, counted with the heading as row 1; those about the
  // sheet name the asset, here "casa" or the default "u". A year written as text is refused
  // although an "IUS" of text digits is accepted. The "1O" of the last case ends in the letter O
  // and not in a zero.
  static const struct {
    const char* name;
    std::vector<Row> rows;
    std::vector<Row> listed;
    bool drop_sheet;
    const char* expected;
  } cases[] = {
      {"no CasasControl sheet",
       {control_house("casa")},
       {},
       true,
       "no tiene la hoja \"CasasControl\""},
      {"empty IUS in CasasControl",
       {control_house("casa")},
       {{{"IUS", Cell(1)}}, {{"IUS", Cell()}}},
       false,
       "hoja \"CasasControl\", columna \"IUS\", fila 3, falta el identificador de subestación"},
      {"text IUS in CasasControl",
       {control_house("casa")},
       {{{"IUS", Cell("A7")}}},
       false,
       "columna \"IUS\", fila 2, el valor \"A7\" no es un identificador de subestación"},
      {"text year in CasasControl",
       {control_house("casa")},
       {{{"IUS", Cell(1)}, {"Año entrada operación", Cell("2015")}}},
       false,
       "hoja \"CasasControl\", columna \"Año entrada operación\", fila 2, el valor \"2015\" no "
       "es un año"},
      {"control house without IUS",
       {control_house("casa", {{"IUS", Cell()}})},
       {},
       false,
       "activo \"casa\", falta el \"IUS\" de la casa de control"},
      {"text IUS on the sheet",
       {{{"IUS", Cell("1O")}}},
       {},
       false,
       "columna \"IUS\", activo \"u\", el valor \"1O\" no es un identificador de subestación"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The listed rows matter only where the sheet is kept; with drop_sheet set the pruned
      // workbook is used and they are ignored.
      control_houses(sheet(c.rows), c.drop_sheet ? pruned : small_listas({}, c.listed));
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace brae::valuation
