// One valuation run over an inventory whose transformer and substation sheets
// have rows: the substation rule reads the transformer table the same run set.
#include <gtest/gtest.h>

#include <memory>

#include "reference/parameters.hpp"
#include "substation_fixture.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::inventory_with_transformers_and_units;
using substation_fixture::SmallRun;
using testing_tables::cells;

constexpr const char* kSheet = "formato6_UC_SE";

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
