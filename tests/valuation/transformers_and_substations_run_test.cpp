// One valuation run over an inventory whose transformer and substation sheets
// have rows: the substation rule reads the transformer table the same run set.
#include <gtest/gtest.h>

#include <memory>

#include "reference/parameters.hpp"
#include "substation_fixture.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::Row;
using substation_fixture::sheet_of;
using substation_fixture::SmallRun;
using substation_fixture::substation_columns;
using substation_fixture::transformer_columns;
using testing_tables::cells;

constexpr const char* kSheet = "formato6_UC_SE";

Row unit(const char* id, const char* code, Row values = {}) {
  Row row = {{"IUA ajustado", Cell(id)}, {"Unidad Constructiva", Cell(code)}};
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

// The eleven sheets of an inventory with rows only on the transformer and
// substation sheets.
Workbook inventory_with_transformers_and_units() {
  Workbook dfs("OR_BRAE.xlsx");
  for (const std::string& sheet : reference::format_inv()) {
    dfs.add(sheet, Table(sheet, {"Tipo Inventario", "IUA ajustado", "Unidad Constructiva",
                                 "STR construcción", "Año entrada operación"}));
  }
  dfs.add("formato3_basicaLineas",
          Table("formato3_basicaLineas", {"IUL", "Tensión de operación", "Nivel"}));
  dfs.add("formato4_UC_transformadores",
          sheet_of("formato4_UC_transformadores", transformer_columns(),
                   {{{"IUA ajustado", Cell(500)}, {"Nivel baja 1", Cell(3)}},
                    {{"IUA ajustado", Cell(501)}, {"Tipo Inventario", Cell("CRIFO")}}}));
  dfs.add(kSheet,
          sheet_of(kSheet, substation_columns(),
                   {unit("bahía", "N4S3", {{"UIA Transformador", Cell(500)}}),
                    unit("casa", "N0P13"), unit("otro", "N4S1", {{"Tipo Inventario", Cell()}})}));
  return dfs;
}

TEST(TransformersAndSubstationsRun, BothSheetsAreValuedInOneRun) {
  SmallRun run;
  const ReferenceInputs inputs{std::make_shared<const Workbook>(run.bra0),
                               std::make_shared<const Workbook>(run.listas)};
  std::ostringstream out;

  const Workbook valued =
      val_inv_BRAE(inventory_with_transformers_and_units(), inputs, run.catalogues, out);

  EXPECT_EQ(valued.sheet_names(),
            (std::vector<std::string>{"formato2_basicaSE", "formato3_basicaLineas",
                                      "formato4_UC_transformadores", "formato6_UC_SE"}));
  const Table& transformers = valued.sheet("formato4_UC_transformadores");
  EXPECT_EQ(cells(transformers, "IUA ajustado"), (std::vector<Cell>{Cell("500")}));
  EXPECT_EQ(transformers.columns().back(), "ValorReconocido");
  EXPECT_EQ(transformers.at(0, "ValorReconocido"), Cell(150.0));
  const Table& units = valued.sheet(kSheet);
  EXPECT_EQ(cells(units, "IUA ajustado"), (std::vector<Cell>{Cell("bahía"), Cell("casa")}));
  // The bay takes the level of the inventory's transformer; the control house
  // the highest level of its substation.
  EXPECT_EQ(cells(units, "NT"), (std::vector<Cell>{Cell(3), Cell(3)}));
  EXPECT_EQ(units.at(1, "AreaReconocida"), Cell(reference::parametro("AG3")));
  EXPECT_EQ(units.columns().back(), "ValorReconocido");
  EXPECT_NE(out.str().find("Hoja a procesar -----> formato6_UC_SE"), std::string::npos);
}

}  // namespace
}  // namespace brae::valuation
