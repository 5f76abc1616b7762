// Common modules of substations: unit counts by investment type and level,
// bays in operation of the base inventory and values by construction type.
#include "valuation/common_modules.hpp"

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

// The substation sheet after the control houses: a recognised bay of a common
// module ("BahiaMC"), investment type "II", level 4, substation "0010", base
// value 100.
const Defaults& units_after_control_houses() {
  // Built once, on the first call, and shared by the sheets of this file, so a case changes a
  // column through its own Row and not here. "IUS" already stands as the four-digit text "0010",
  // while the listas may give the same substation as the number 10.
  static const Defaults columns = {
      {"Tipo Inventario", Cell("INVA")},
      {"IUA ajustado", Cell("bahía")},
      {"Unidad Constructiva", Cell("N4S1")},
      {"STR construcción", Cell("*A*")},
      {"Año entrada operación", Cell(2020)},
      {"ActivoReconocidoVerificador", Cell(1)},
      {"RPP", Cell(0)},
      {"Tipo inversión", Cell("II")},
      {"Fracción costo", Cell(100)},
      {"Porcentaje uso", Cell(100)},
      {"IUS", Cell("0010")},
      {"ValorInstalado", Cell(100)},
      {"TipoUC", Cell("Bahia")},
      {"TipoBahiaCeldaMC", Cell("BahiaMC")},
      {"NT_UC", Cell(4)},
      {"NT", Cell(4)},
      {"ValorReconocido", Cell(100)},
      {"Num_Bahias", Cell(0)},
      {"Num_Celdas", Cell(0)},
      {"tiene_AG", Cell(0)},
  };
  return columns;
}

// A module row leaves "TipoBahiaCeldaMC" empty, so it is not itself counted among the bays and
// cells that value it. What it does not name comes from the defaults: investment type "II",
// construction "*A*" (outside "*S*"), cost fraction 100, level 4, year 2020.
Row module(const char* id, const char* type, Row values = {}) {
  Row row = {{"IUA ajustado", Cell(id)}, {"TipoUC", Cell(type)}, {"TipoBahiaCeldaMC", Cell()}};
  // Written last, so a case's values win over the three set above.
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

// An empty Row stands for one default bay, which is how the cases below add a counted unit.
Table sheet(const std::vector<Row>& rows) {
  return sheet_of("formato6_UC_SE", units_after_control_houses(), rows);
}

// The rows go to the third list of small_listas, the sheet "Bh y Ce en operacion" that the error
// cases name.
Workbook bays_in_operation(std::vector<Row> bays) {
  return small_listas({}, {}, bays);
}

// Where a kind is valued by count, the value is base value x cost fraction x units: four bays give
// 100 x 4 = 400, and a cost fraction of 50 gives 100 x 0.5 x (4 + 6) = 500. Where a case expects
// the plain base value, the units present must not multiply it: Modulo_Comun inside "*S*" has two
// bays and stays at 100.
TEST(CommonModules, ValueByInvestmentTypeConstructionAndCountedUnits) {
  static const struct {
    const char* name;
    Row module;
    // In the first case four of the seven units count: the two defaults, the one of type "IV" and
    // the unrecognised one. Recognition does not matter to this count, unlike the bay count that
    // gives a control house its area.
    std::vector<Row> units;
    double value;
  } cases[] = {
      {"Modulo_Comun II outside *S*: its group's bays",
       module("m", "Modulo_Comun"),
       {{},
        {},
        {{"Tipo inversión", Cell("IV")}},
        {{"ActivoReconocidoVerificador", Cell(0)}},
        // Not counted: investment type "I", another year, another level.
        {{"Tipo inversión", Cell("I")}},
        {{"Año entrada operación", Cell(2021)}},
        {{"NT", Cell(3)}}},
       400},
      {"Modulo_Comun I with cost fraction 50: also the bays in operation",
       module("m", "Modulo_Comun", {{"Tipo inversión", Cell("I")}, {"Fracción costo", Cell(50)}}),
       {{}, {}, {}, {}},
       50 * (4 + 6)},
      {"Modulo_Comun I with whole cost fraction: no bays in operation",
       module("m", "Modulo_Comun", {{"Tipo inversión", Cell("I")}}),
       {{}, {}},
       100 * 2},
      {"Modulo_Comun inside *S*: base value",
       module("m", "Modulo_Comun", {{"STR construcción", Cell("*S*")}}),
       {{}, {}},
       100},
      {"MC_reducida I outside *S*: its reduced bays",
       module("m", "MC_reducida", {{"Tipo inversión", Cell("I")}}),
       {{{"TipoBahiaCeldaMC", Cell("BahiaReducida")}},
        {{"TipoBahiaCeldaMC", Cell("BahiaReducida")}},
        {}},
       200},
      {"MC_reducida II outside *S*: 0",
       module("m", "MC_reducida"),
       {{{"TipoBahiaCeldaMC", Cell("BahiaReducida")}}},
       0},
      {"MC_reducida inside *S*: base value",
       module("m", "MC_reducida", {{"STR construcción", Cell("*S*")}}),
       {},
       100},
      {"MC_interior I inside *S* with cells: base value",
       module("m", "MC_interior",
              {{"Tipo inversión", Cell("I")}, {"STR construcción", Cell("*S*")}}),
       {{{"TipoBahiaCeldaMC", Cell("CeldaMC")}}, {{"TipoBahiaCeldaMC", Cell("CeldaMC")}}},
       100},
      {"MC_interior I inside *S* without cells: 0",
       module("m", "MC_interior",
              {{"Tipo inversión", Cell("I")}, {"STR construcción", Cell("*S*")}}),
       {{}},
       0},
      {"MC_interior II inside *S*: 0",
       module("m", "MC_interior", {{"STR construcción", Cell("*S*")}}),
       {{{"TipoBahiaCeldaMC", Cell("CeldaMC")}}},
       0},
      {"MC_interior outside *S*: base value",
       module("m", "MC_interior", {{"Tipo inversión", Cell("I")}}),
       {},
       100},
  };
  // Every case runs against these six bays in operation, so a case that expects none of them shows
  // they were left out: with the whole cost fraction the value is 100 x 2 = 200, not 100 x 8. The
  // number 10 has to match the sheet's "0010".
  const Workbook listas =
      bays_in_operation({{{"IUS", Cell(10)}, {"NT_UC", Cell(4)}, {"Num_Bahias", Cell(6)}}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows = c.units;
    rows.push_back(c.module);
    const Table valued = common_modules(sheet(rows), listas);
    // Attaching the counts must neither repeat nor drop a row.
    ASSERT_EQ(valued.rows(), rows.size());
    const Cell value = valued.at(row_where(valued, "IUA ajustado", Cell("m")), "ValorReconocido");
    // A value of 0 must be a real number and not an empty cell. ASSERT leaves the whole test, so
    // the cases after a failing one do not run.
    ASSERT_TRUE(value.is_number());
    EXPECT_DOUBLE_EQ(value.as_double(), c.value);
  }
}

// "NT" and "NT_UC" do different work here. m1 keeps the default "NT" 4, which puts it in the group
// of the three bays, while its "NT_UC" 3 selects its bays in operation. m3 shows that type "III"
// takes bays in operation too, and m1 that a cost fraction of 99 is already low enough.
TEST(CommonModules, BaysInOperationAreWrittenOntoTheModulesThemselves) {
  const std::vector<Row> rows = {
      {},
      {},
      {},
      module(
          "m3", "Modulo_Comun",
          {{"Tipo inversión", Cell("III")}, {"Fracción costo", Cell(50)}, {"IUS", Cell("0020")}}),
      module("m1", "Modulo_Comun",
             {{"Tipo inversión", Cell("I")}, {"Fracción costo", Cell(99)}, {"NT_UC", Cell(3)}}),
  };
  // Substation 10 has two rows at level 3, whose bays add up to 2 + 4 = 6 instead of one row
  // hiding the other. The text "20" and the number 10 must both reach the four-digit form of the
  // sheet.
  const Workbook listas =
      bays_in_operation({{{"IUS", Cell(10)}, {"NT_UC", Cell(3)}, {"Num_Bahias", Cell(2)}},
                         {{"IUS", Cell("20")}, {"NT_UC", Cell(4)}, {"Num_Bahias", Cell(5)}},
                         {{"IUS", Cell(10)}, {"NT_UC", Cell(3)}, {"Num_Bahias", Cell(4)}}});

  const Table valued = common_modules(sheet(rows), listas);

  // The bays themselves count for no module; m3 has no bays in its own group and
  // the bays in operation of its pair; m1 has the three bays of its group and
  // both rows of its pair in operation.
  EXPECT_EQ(cells(valued, "Num_Bahias_MC"),
            (std::vector<Cell>{Cell(0), Cell(0), Cell(0), Cell(5), Cell(3 + 2 + 4)}));
}

// The order of the three count columns depends on the data. Kinds present on the sheet lead and
// the absent ones follow, so a sheet with only cells starts with "Num_Celdas_MC". With no kind at
// all a different fixed order holds. A bay without level still makes its kind present, which is
// why the last case does not take that order.
TEST(CommonModules, CountColumnsStandInTheOrderOfTheCountedKinds) {
  static const struct {
    const char* name;
    std::vector<Row> units;
    std::vector<std::string> order;
  } cases[] = {
      {"every kind",
       {{}, {{"TipoBahiaCeldaMC", Cell("BahiaReducida")}}, {{"TipoBahiaCeldaMC", Cell("CeldaMC")}}},
       {"Num_Bahias_MC", "Num_Bahias_Reducidas", "Num_Celdas_MC"}},
      {"only cells",
       {{{"TipoBahiaCeldaMC", Cell("CeldaMC")}}},
       {"Num_Celdas_MC", "Num_Bahias_MC", "Num_Bahias_Reducidas"}},
      {"nothing counted",
       {{{"TipoBahiaCeldaMC", Cell()}}},
       {"Num_Bahias_MC", "Num_Celdas_MC", "Num_Bahias_Reducidas"}},
      {"counted units without level",
       {{{"NT", Cell()}}},
       {"Num_Bahias_MC", "Num_Bahias_Reducidas", "Num_Celdas_MC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table valued = common_modules(sheet(c.units), small_listas());
    // Only the last three columns are compared, because the counts are appended behind the sheet's
    // own.
    std::vector<std::string> tail(valued.columns().end() - 3, valued.columns().end());
    EXPECT_EQ(tail, c.order);
    for (const std::string& column : c.order) {
      // A kind that no unit has must still give whole-number counts in each row, not empty cells
      // or fractions.
      for (const Cell& count : cells(valued, column))
        EXPECT_TRUE(count.is_int()) << column;
    }
  }
}

// With no group counts at all, m1 still takes the six bays in operation: 100 x 0.5 x 6 = 300. m2
// has the whole cost fraction and r is a reduced module, so neither takes them and both fall to 0.
// The plain unit keeps its 100.
TEST(CommonModules, WithoutCommonModuleUnitsOnlyBaysInOperationCount) {
  const std::vector<Row> rows = {
      {{"TipoBahiaCeldaMC", Cell()}},
      module("m1", "Modulo_Comun", {{"Tipo inversión", Cell("I")}, {"Fracción costo", Cell(50)}}),
      module("m2", "Modulo_Comun"),
      module("r", "MC_reducida", {{"Tipo inversión", Cell("I")}}),
  };
  const Table valued = common_modules(
      sheet(rows),
      bays_in_operation({{{"IUS", Cell(10)}, {"NT_UC", Cell(4)}, {"Num_Bahias", Cell(6)}}}));
  EXPECT_EQ(cells(valued, "ValorReconocido"),
            (std::vector<Cell>{Cell(100), Cell(50.0 * 6), Cell(0.0), Cell(0.0)}));
  EXPECT_EQ(cells(valued, "Num_Celdas_MC"), (std::vector<Cell>(4, Cell(0))));
}

TEST(CommonModules, UnusableBaysInOperationEndTheRun) {
  Workbook pruned("LISTAS_prueba.xlsx");
  pruned.add("CasasControl", small_listas().sheet("CasasControl"));
  // The row number in a message counts the heading as row 1, so the first listed row is "fila 2"
  // and the bad "IUS" behind a good row is "fila 3".
  static const struct {
    const char* name;
    std::vector<Row> bays;
    bool drop_sheet;
    const char* expected;
  } cases[] = {
      {"no sheet", {}, true, "no tiene la hoja \"Bh y Ce en operacion\""},
      {"empty IUS",
       {{{"IUS", Cell()}}},
       false,
       "hoja \"Bh y Ce en operacion\", columna \"IUS\", fila 2, falta el identificador de "
       "subestación"},
      {"text IUS",
       {{}, {{"IUS", Cell("S-1")}}},
       false,
       "columna \"IUS\", fila 3, el valor \"S-1\" no es un identificador de subestación"},
      {"text bays",
       {{{"Num_Bahias", Cell("seis")}}},
       false,
       "columna \"Num_Bahias\", fila 2, el valor \"seis\" no es un número de bahías"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // The sheet holds one bay and no module, so the listas are checked even when nothing on the
      // sheet would use them.
      common_modules(sheet({{}}), c.drop_sheet ? pruned : bays_in_operation(c.bays));
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace brae::valuation
