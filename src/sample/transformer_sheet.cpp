// "formato4_UC_transformadores" of the sample inventory: two- and three-winding
// transformers at the level of their substation, "STN" ones among them; planted
// ones of each kind, one whose second low side is level 1 (no third winding),
// one at level 6 inside "*S*", one whose capacity is not a number, and one code
// that no catalogue lists.
#include "sample/catalogue_codes.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/transformer_design.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

namespace {

constexpr int kStnLevel = 5;
constexpr int kTopStnLevel = 6;

void write_transformer(UcSheet& sheet, Random& rng, const Identity& who,
                       const TransformerDesign& design, std::int64_t ius,
                       std::optional<std::int64_t> entry) {
  sheet.common(rng, who, design.unit.code, design.unit.str, entry);
  sheet.column("IUS").push_back(Cell::integer(ius));
  push_technical_columns(sheet, design);
  sheet.end_row();
}

}  // namespace

Table make_transformers(const OperatorPlan& plan, InventoryLinks& links) {
  UcSheet sheet(plan, kTransformers,
                {"IUS", "Código transformador", "Relación Transformación", "Capacidad",
                 "Potencia baja 1", "Potencia baja 2", "Nivel alta", "Nivel baja 1", "Nivel baja 2",
                 "FactorSecundario", "FactorTerciario"});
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
  planted("INVA", 4, Winding::Two);
  planted("INVA", 4, Winding::Three);
  planted("INVTR", 3, Winding::Three);
  planted("INVA", kStnLevel, Winding::Two);
  planted("INVA", kStnLevel, Winding::Three);  // three windings outrank "STN"
  planted("INVTR", kTopStnLevel, Winding::Two);
  {
    const std::int64_t ius = 1;
    TransformerDesign design = draw_transformer(rng, units, ius, 4, Winding::Two);
    design.nivel_baja_2 = Cell::integer(1);  // a low side at level 1 is no third winding
    write_transformer(sheet, rng, sheet.ids().inventory("INVA"), design, ius, std::nullopt);
  }
  {
    TransformerDesign design = draw_transformer(rng, units, 2, 4, Winding::Two);
    design.capacidad = Cell("s.d.");
    write_transformer(sheet, rng, sheet.ids().inventory("INVA"), design, 2, std::nullopt);
  }
  {
    TransformerDesign design = draw_transformer(rng, units, 3, 3, Winding::Two);
    design.unit = {Cell(kUnlistedTransformer), kNotStr};
    write_transformer(sheet, rng, sheet.ids().inventory("INVTR"), design, 3, std::nullopt);
  }
  write_random_rows(sheet, rng, plan.random_rows(kTransformers), row);

  links.transformer_ids = sheet.ids().inventory_ids();
  return sheet.build();
}

}  // namespace brae::sample
