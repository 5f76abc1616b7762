// "formato4_UC_transformadores" of the sample inventory: two- and three-winding
// transformers at the level of their substation, "STN" ones among them; planted
// ones of each kind, one whose second low side is level 1 (no third winding),
// one at level 6 inside "*S*", one whose capacity is not a number, and one code
// that no catalogue lists.
#include "reference/names.hpp"
#include "sample/catalogue_codes.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/transformer_design.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

constexpr int kStnLevel = 5;
constexpr int kTopStnLevel = 6;

void write_transformer(UcSheet& sheet, Random& rng, const Identity& who,
                       const TransformerDesign& design, std::int64_t ius,
                       std::optional<std::int64_t> entry) {
  sheet.common(rng, who, design.unit.code, design.unit.str, entry);
  sheet.column(kIUS).push_back(Cell::integer(ius));
  push_technical_columns(sheet, design);
  sheet.end_row();
}

}  // namespace

Table make_transformers(const OperatorPlan& plan, InventoryLinks& links) {
  UcSheet sheet(
      plan, kTransformers,
      {kIUS, kCodigoTransformador, kRelacionTransformacion, kCapacidad, kPotenciaBaja1,
       kPotenciaBaja2, kNivelAlta, kNivelBaja1, kNivelBaja2, kFactorSecundario, kFactorTerciario});
  Random rng = plan.stream(kTransformers);
  UnitPicker units(plan.codes());
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    const std::int64_t ius = rng.between(1, plan.substations());
    write_transformer(sheet, rng, who,
                      draw_transformer(rng, units, ius, OperatorPlan::substation_level(ius)), ius,
                      entry);
  };
  write_planted_rows(sheet, kTransformers, row);

  const auto planted = [&](const char* type, int high, Winding winding) {
    const std::int64_t ius = rng.between(1, plan.substations());
    TransformerDesign design = draw_transformer(rng, units, ius, high, winding);
    write_transformer(sheet, rng, sheet.ids().inventory(type), design, ius, std::nullopt);
    return design;
  };
  planted(kINVA, 4, Winding::Two);
  planted(kINVA, 4, Winding::Three);
  planted(kINVTR, 3, Winding::Three);
  planted(kINVA, kStnLevel, Winding::Two);
  planted(kINVA, kStnLevel, Winding::Three);  // three windings outrank "STN"
  planted(kINVTR, kTopStnLevel, Winding::Two);
  {
    const std::int64_t ius = 1;
    TransformerDesign design = draw_transformer(rng, units, ius, 4, Winding::Two);
    design.nivel_baja_2 = Cell::integer(1);  // a low side at level 1 is no third winding
    write_transformer(sheet, rng, sheet.ids().inventory(kINVA), design, ius, std::nullopt);
  }
  {
    TransformerDesign design = draw_transformer(rng, units, 2, 4, Winding::Two);
    design.capacidad = Cell("s.d.");
    write_transformer(sheet, rng, sheet.ids().inventory(kINVA), design, 2, std::nullopt);
  }
  {
    TransformerDesign design = draw_transformer(rng, units, 3, 3, Winding::Two);
    design.unit = {Cell(kUnlistedTransformer), kNotStr};
    write_transformer(sheet, rng, sheet.ids().inventory(kINVTR), design, 3, std::nullopt);
  }
  write_random_rows(sheet, rng, plan.random_rows(kTransformers), row);

  links.transformer_ids = sheet.ids().inventory_ids();
  return sheet.build();
}

}  // namespace brae::sample
