// The line rule on small sheets: values of conductor and other units, the 44 kV
// underground factor, the join with the line table in four-digit form, the
// level of "N4L93", the residual value by base year, and refused input.
#include <gtest/gtest.h>

#include <sstream>

#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"

// The cases name only the fields that differ from a typical row; the others
// keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace brae::valuation {
namespace {

const std::vector<std::string> kLineColumns = {"Tipo Inventario",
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
                                               "IUL",
                                               "Cantidad",
                                               "Numero de conductores",
                                               "CR"};

const std::vector<std::string> kCatalogueColumns = {
    "Unidad Constructiva", "ValorInstalado", "Categoria",        "DescripcionUC", "TipoLinea",
    "EsConductor",         "TipoUC",         "CostoInstalacion", "ValorUnitMVA",  "Configuracion",
    "AreaReconocida",      "TipoBahiaCelda", "TipoBahiaCeldaMC"};

Table catalogue(const std::vector<std::vector<Cell>>& units) {
  Table t("catalogo", kCatalogueColumns);
  for (const auto& unit : units) {
    std::vector<Cell> row(kCatalogueColumns.size());
    for (std::size_t i = 0; i < unit.size(); ++i)
      row[i] = unit[i];
    t.add_row(row);
  }
  return t;
}

reference::Catalogues line_catalogues() {
  return {catalogue({{"N3L10", "1.000", 7, "conductor aéreo", "Aerea", 1},
                     {"N3L20", "1.000", 8, "conductor subterráneo", "Subterranea", 1},
                     {"N3L30", "500", 9, "otro", "Aerea", 0},
                     {"N4L93", "100", 7, "unidad de nivel de línea", "Aerea", 0},
                     {"N4L10", "100", 7, "otra de nivel 4", "Aerea", 0}}),
          catalogue({})};
}

struct LineRow {
  Cell type = "INVA";
  Cell id = 1;
  Cell unit = "N3L10";
  Cell iul = 7;
  Cell quantity = 2;
  Cell conductors = 3;
  Cell verified = 1;
  Cell entry_year = 2020;
  Cell exit_year;
  Cell reported_cost;
};

Table line_sheet(const std::vector<LineRow>& rows) {
  Table t("formato7_UC_lineas", kLineColumns);
  for (const LineRow& r : rows) {
    t.add_row({r.type, r.id, r.unit, "", r.entry_year, r.exit_year, 1, r.verified, 0, "I", 100,
               r.iul, r.quantity, r.conductors, r.reported_cost});
  }
  return t;
}

Table basic_lines(const std::vector<std::vector<Cell>>& lines) {
  Table t("formato3_basicaLineas", {"Tipo Inventario", "IUL", "Tensión de operación", "Nivel"});
  for (const auto& line : lines)
    t.add_row({"INVA", line[0], line[1], line[2]});
  return t;
}

Workbook bra0_with_lines(const std::vector<std::vector<Cell>>& rows = {}) {
  Table t("formato7_UC_lineas",
          {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUL", "Factor44"});
  for (const auto& row : rows)
    t.add_row(row);
  Workbook bra0;
  bra0.add("formato7_UC_lineas", t);
  return bra0;
}

struct LineRun {
  Workbook bra0 = bra0_with_lines();
  Workbook listas;
  reference::Catalogues catalogues = line_catalogues();
  std::ostringstream out;

  Table value(const Table& sheet, const Table& basic, std::int64_t base_year = 2017) {
    RunState state{bra0, listas, catalogues, base_year, build_line_table(basic), std::nullopt, out};
    return value_lineas(sheet, state);
  }
};

TEST(LineRule, ValuesConductorAndOtherUnitsWithTheUndergroundFactor) {
  static const struct {
    const char* name;
    LineRow row;
    Cell voltage;
    Cell factor44;
    double value;
  } cases[] = {
      {"conductor, 3 conductors", {.unit = "N3L10"}, 34.5, 1, 2000},
      {"conductor, 6 conductors", {.unit = "N3L10", .conductors = 6}, 34.5, 1, 4000},
      {"underground conductor at 44 kV", {.unit = "N3L20"}, 44, 1.17, 2340},
      {"underground conductor at 34.5 kV", {.unit = "N3L20"}, 34.5, 1, 2000},
      {"other unit ignores conductors", {.unit = "N3L30", .conductors = 6}, 34.5, 1, 1000},
      {"not recognised", {.unit = "N3L10", .verified = 0}, 34.5, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineRun run;
    const Table valued = run.value(line_sheet({c.row}), basic_lines({{7.0, c.voltage, 3}}));
    ASSERT_EQ(valued.rows(), 1u);
    EXPECT_EQ(valued.at(0, "Factor44"), c.factor44);
    EXPECT_NEAR(valued.at(0, "ValorReconocido").as_double(), c.value, 1e-9);
    EXPECT_EQ(valued.columns().back(), "ValorReconocido");
  }
}

TEST(LineRule, JoinsTheLineTableInFourDigitForm) {
  LineRun run;
  const Table valued = run.value(
      line_sheet({{.id = 1, .iul = 7}, {.id = 2, .iul = Cell()}, {.id = 3, .iul = 99}}),
      basic_lines({{7.0, 34.5, 3}, {Cell(), Cell(), 1}, {"0000", 13.2, 2}, {12, 13.2, 2}}));
  ASSERT_EQ(valued.rows(), 3u);
  EXPECT_EQ(valued.at(0, "IUL"), Cell("0007"));
  EXPECT_EQ(valued.at(0, "Tensión de operación"), Cell(34.5));
  EXPECT_EQ(valued.at(0, "NT_linea"), Cell(3));
  // An empty identifier is line 0: the basic row "0000" with a voltage.
  EXPECT_EQ(valued.at(1, "IUL"), Cell("0000"));
  EXPECT_EQ(valued.at(1, "NT_linea"), Cell(2));
  // A line the basic sheet lacks: voltage cleaned to 0, no level.
  EXPECT_EQ(valued.at(2, "Tensión de operación"), Cell(0));
  EXPECT_TRUE(valued.at(2, "NT_linea").empty());
}

TEST(LineRule, LineListedTwiceTakesTheRowWithAVoltage) {
  LineRun run;
  const Table valued = run.value(line_sheet({{.iul = 5}}),
                                 basic_lines({{5, Cell(), 2}, {5, 44, 3}, {"0005", 13.2, 1}}));
  ASSERT_EQ(valued.rows(), 1u);
  EXPECT_EQ(valued.at(0, "Tensión de operación"), Cell(44));
  EXPECT_EQ(valued.at(0, "NT_linea"), Cell(3));
}

TEST(LineRule, UnitN4L93TakesTheLevelOfItsLine) {
  LineRun run;
  const Table valued = run.value(line_sheet({{.id = 1, .unit = "N4L93"},
                                             {.id = 2, .unit = "N4L10"},
                                             {.id = 3, .unit = "N4L93", .iul = 8}}),
                                 basic_lines({{7, 34.5, 3}}));
  EXPECT_EQ(valued.at(0, "NT"), Cell(3));
  EXPECT_EQ(valued.at(1, "NT"), Cell(4));
  EXPECT_TRUE(valued.at(2, "NT").empty());
}

TEST(LineRule, BaseYearDecidesBetweenReportedAndComputedCost) {
  // BRAFO rows found in the BRA0; the reported cost 500 against the computed
  // 1000 x 2 x 3/3 = 2000, depreciated over 45 years (category 7, level 3).
  for (std::int64_t base_year : {2017, 2018}) {
    SCOPED_TRACE(base_year);
    LineRun run;
    run.bra0 = bra0_with_lines({{10, 2017, "INVA", "I", 7, 1}, {11, 2018, "INVA", "I", 7, 1}});
    const Table valued = run.value(
        line_sheet({{.type = "BRAFO", .id = 10, .exit_year = 2022, .reported_cost = 500},
                    {.type = "BRAFO", .id = 11, .exit_year = 2022, .reported_cost = 500}}),
        basic_lines({{7, 34.5, 3}}), base_year);
    ASSERT_EQ(valued.rows(), 2u);
    EXPECT_NEAR(valued.at(0, "ValorReconocido").as_double(), 500 * (1 - 5.0 / 45), 1e-9);
    const double cost_2018 = base_year == 2018 ? 500 : 2000;
    EXPECT_NEAR(valued.at(1, "ValorReconocido").as_double(), cost_2018 * (1 - 4.0 / 45), 1e-9);
  }
}

TEST(LineRule, BrafoRowsTakeTheLineOfTheAssetFoundWhateverTheyReport) {
  // The cross-reference replaces a BRAFO row's own "IUL", so a line the
  // operator wrote as text plays no part.
  LineRun run;
  run.bra0 = bra0_with_lines({{10, 2017, "INVA", "I", 7, 1}});
  const Table valued =
      run.value(line_sheet({{.type = "BRAFO", .id = 10, .iul = "L-9", .exit_year = 2022}}),
                basic_lines({{7, 34.5, 3}}));
  ASSERT_EQ(valued.rows(), 1u);
  EXPECT_EQ(valued.at(0, "IUL"), Cell("0007"));
  EXPECT_EQ(valued.at(0, "NT_linea"), Cell(3));
}

TEST(LineRule, BasicRowsOutsideTheLineTableNeverEndTheRun) {
  // Rows without a voltage, and later rows of a line already listed, are not
  // in the line table, so their identifiers are never brought to four digits.
  static const struct {
    const char* name;
    std::vector<std::vector<Cell>> basic;
  } cases[] = {
      {"row without voltage", {{"L-7", Cell(), 1}, {7, 34.5, 3}}},
      {"later row of a listed line", {{7, 34.5, 3}, {7, 13.2, 2}, {"L-7", Cell(), 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineRun run;
    const Table valued = run.value(line_sheet({{}}), basic_lines(c.basic));
    ASSERT_EQ(valued.rows(), 1u);
    EXPECT_EQ(valued.at(0, "NT_linea"), Cell(3));
  }
  // Without line units to value, the line table is built and never joined.
  EXPECT_NO_THROW(build_line_table(basic_lines({{"L-7", 34.5, 3}})));
}

TEST(LineRule, RefusesBadInputNamingSheetColumnAndRow) {
  static const struct {
    const char* name;
    Table sheet;
    Table basic;
    std::vector<std::string> expected_parts;
  } cases[] = {
      {"basic sheet without Nivel",
       line_sheet({{}}),
       Table("formato3_basicaLineas", {"IUL", "Tensión de operación"}),
       {"formato3_basicaLineas", "Nivel"}},
      {"line identifier with letters",
       line_sheet({{}, {.iul = "L-7"}}),
       basic_lines({{7, 34.5, 3}}),
       {"formato7_UC_lineas", "IUL", "fila 3", "L-7"}},
      {"basic identifier with letters",
       line_sheet({{}}),
       basic_lines({{"7a", 34.5, 3}}),
       {"formato3_basicaLineas", "IUL", "fila 2", "7a"}},
      {"conductors as text",
       line_sheet({{.conductors = "tres"}}),
       basic_lines({{7, 34.5, 3}}),
       {"formato7_UC_lineas", "Numero de conductores", "tres"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LineRun run;
    try {
      run.value(c.sheet, c.basic);
      ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
      for (const std::string& part : c.expected_parts) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace brae::valuation
