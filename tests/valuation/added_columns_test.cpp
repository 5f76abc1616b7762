// Columns the inputs must not carry: an inventory's UC sheet with a column that
// a join of its rule adds, and a Listas "f4_UC_trafos" with a column of the
// substation sheet, end the run before any sheet is valued, with one error that
// names each sheet and column; a column a rule computes is overwritten in place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "substation_fixture.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::inventory_with_transformers_and_units;
using substation_fixture::SmallRun;
using ::testing::HasSubstr;

constexpr const char* kTransformers = "formato4_UC_transformadores";
constexpr const char* kUnits = "formato6_UC_SE";

struct Added {
  const char* sheet;  // of the inventory, or "f4_UC_trafos" of Listas
  const char* column;
};

struct Outcome {
  Workbook valued;
  std::string error;  // empty when the run went through
  std::string lines;
};

Outcome run_with(const std::vector<Added>& added) {
  SmallRun run;
  Workbook inventory = inventory_with_transformers_and_units();
  for (const Added& a : added) {
    Table& sheet = a.sheet == std::string("f4_UC_trafos") ? run.listas.sheet(a.sheet)
                                                          : inventory.sheet(a.sheet);
    sheet.set(a.column, Cell(7));
  }
  // A line sheet with a row to value, for its line table's columns.
  Table lines("formato7_UC_lineas", {"Tipo Inventario", "IUA ajustado"});
  lines.add_row({"INVA", "L1"});
  for (const Added& a : added) {
    if (a.sheet == std::string("formato7_UC_lineas")) lines.set(a.column, Cell(7));
  }
  if (lines.width() > 2) inventory.sheet("formato7_UC_lineas") = lines;
  const ReferenceInputs inputs{std::make_shared<const Workbook>(run.bra0),
                               std::make_shared<const Workbook>(run.listas)};
  Outcome outcome;
  std::ostringstream out;
  try {
    outcome.valued = val_inv_BRAE(inventory, inputs, run.catalogues, out);
  } catch (const Error& error) {
    outcome.error = error.what();
  }
  outcome.lines = out.str();
  return outcome;
}

TEST(AddedColumns, AColumnAJoinAddsIsRefusedNamingTheSheetTheColumnAndTheJoin) {
  static const struct {
    Added added;
    const char* message;  // the whole error; empty when the run goes through
  } cases[] = {
      {{kUnits, "Num_Bahias"},
       "el inventario ya tiene la columna \"Num_Bahias\" en la hoja \"formato6_UC_SE\" del "
       "archivo \"OR_BRAE.xlsx\": la columna la añade la valoración (las casas de control); "
       "quítela del inventario"},
      {{kUnits, "Num_Celdas"}, "(las casas de control)"},
      {{kUnits, "tiene_AG"}, "(las casas de control)"},
      {{kUnits, "Num_Bahias_MC"}, "(los módulos comunes)"},
      {{kUnits, "Num_Bahias_Reducidas"}, "(los módulos comunes)"},
      {{kUnits, "Num_Celdas_MC"}, "(los módulos comunes)"},
      {{kUnits, "TipoNivel"}, "(la lista de transformadores)"},
      {{kUnits, "Nivel alta"}, "(la lista de transformadores)"},
      {{kUnits, "FactorSecundarioVerif"}, "(la lista de transformadores)"},
      {{kUnits, "AreaReconocida"}, "(el catálogo de UC)"},
      {{kTransformers, "Categoria"},
       "el inventario ya tiene la columna \"Categoria\" en la hoja \"formato4_UC_transformadores\" "
       "del archivo \"OR_BRAE.xlsx\": la columna la añade la valoración (el catálogo de UC); "
       "quítela del inventario"},
      {{kTransformers, "ValorUnitMVA"}, "(el catálogo de UC)"},
      {{"formato7_UC_lineas", "Nivel"},
       "(la tabla de líneas de la hoja \"formato3_basicaLineas\")"},
      {{"formato7_UC_lineas", "NT_linea"},
       "(la tabla de líneas de la hoja \"formato3_basicaLineas\")"},
      // A sheet without rows to value is not joined.
      {{"formato8_UC_eq_linea", "Categoria"}, ""},
      // Columns the rules compute are overwritten in place.
      {{kTransformers, "NT"}, ""},
      {{kTransformers, "FactorValorReconocido"}, ""},
      {{kUnits, "ValorReconocido"}, ""},
      {{kUnits, "NT_UC"}, ""},
      // The Listas sheet's further columns travel with the list...
      {{"f4_UC_trafos", "Capacidad"}, ""},
      // ... unless the substation sheet has them when the list is joined.
      {{"f4_UC_trafos", "Tipo Inventario"},
       "la hoja \"f4_UC_trafos\" del libro Listas (\"LISTAS_prueba.xlsx\") tiene la columna "
       "\"Tipo Inventario\", que también tiene la hoja \"formato6_UC_SE\" al valorarse: las "
       "columnas de esa hoja de Listas pasan con la lista de transformadores a las bahías y "
       "celdas de transformadores, donde se confundirían; quítela de la hoja \"f4_UC_trafos\""},
      {{"f4_UC_trafos", "IUS"}, "tiene la columna \"IUS\", que también tiene la hoja"},
      {{"f4_UC_trafos", "Categoria"}, "tiene la columna \"Categoria\", que también tiene la hoja"},
      {{"f4_UC_trafos", "_cruce_BRA0"}, "tiene la columna \"_cruce_BRA0\""},
      {{"f4_UC_trafos", "Num_Bahias"}, "tiene la columna \"Num_Bahias\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.added.sheet) + " / " + c.added.column);
    const Outcome outcome = run_with({c.added});
    if (std::string(c.message).empty()) {
      EXPECT_EQ(outcome.error, "");
      continue;
    }
    EXPECT_THAT(outcome.error, HasSubstr(c.message));
    // Refused before any sheet is valued.
    EXPECT_EQ(outcome.lines, "Inicia ejecución de módulo 1 -->\n");
  }
}

TEST(AddedColumns, EveryClashOfTheInputsIsNamedInOneError) {
  const Outcome outcome = run_with({{kTransformers, "Categoria"},
                                    {kUnits, "tiene_AG"},
                                    {kUnits, "Num_Bahias"},
                                    {"f4_UC_trafos", "Tipo Inventario"},
                                    {"f4_UC_trafos", "IUS"}});
  EXPECT_EQ(outcome.error,
            "el inventario ya tiene columnas que añade la valoración, en el archivo "
            "\"OR_BRAE.xlsx\": hoja \"formato4_UC_transformadores\", columna \"Categoria\" (el "
            "catálogo de UC); hoja \"formato6_UC_SE\", columnas \"tiene_AG\" (las casas de "
            "control) y \"Num_Bahias\" (las casas de control). Cada columna la añade la "
            "valoración; quítela del inventario. Además, la hoja \"f4_UC_trafos\" del libro Listas "
            "(\"LISTAS_prueba.xlsx\") tiene las columnas \"Tipo Inventario\" y \"IUS\", que "
            "también tiene la hoja \"formato6_UC_SE\" al valorarse: las columnas de esa hoja de "
            "Listas pasan con la lista de transformadores a las bahías y celdas de "
            "transformadores, donde se confundirían; quítelas de la hoja \"f4_UC_trafos\"");
}

TEST(AddedColumns, ComputedColumnsOfTheInputAreOverwrittenInTheirPlace) {
  const Outcome outcome = run_with({{kTransformers, "NT"}, {kUnits, "ValorReconocido"}});
  ASSERT_EQ(outcome.error, "");
  const Table& transformers = outcome.valued.sheet(kTransformers);
  const auto& input = substation_fixture::transformer_columns();
  EXPECT_EQ(transformers.position("NT"), input.size());  // right after the input's columns
  EXPECT_EQ(transformers.at(0, "NT"), Cell(3));
  const Table& units = outcome.valued.sheet(kUnits);
  EXPECT_EQ(units.columns().back(), "ValorReconocido");
  EXPECT_TRUE(units.at(0, "ValorReconocido").is_number());
}

// A column of the Listas sheet that the substation sheet carries beyond what
// it must is the inventory's to remove.
TEST(AddedColumns, AListedColumnTheSubstationSheetNeedNotCarryIsTheInventorys) {
  const Outcome outcome = run_with({{"f4_UC_trafos", "Capacidad"}, {kUnits, "Capacidad"}});
  EXPECT_EQ(outcome.error,
            "el inventario ya tiene la columna \"Capacidad\" en la hoja \"formato6_UC_SE\" del "
            "archivo \"OR_BRAE.xlsx\": la columna la añade la valoración (la lista de "
            "transformadores, que la trae de la hoja \"f4_UC_trafos\" del libro Listas); quítela "
            "del inventario");
}

}  // namespace
}  // namespace brae::valuation
