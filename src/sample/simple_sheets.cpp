// The sheets of the sample inventory valued by the simple rules, and the two
// basic sheets besides the lines: investment projects (read by no module),
// substations, compensations, line equipment, substation equipment and the two
// distribution sheets, the large ones of an inventory.
//
// Planted beyond the rows every UC sheet starts with: texts that are not numbers
// in cleaned columns ("Fracción costo", "RPP", "Cantidad", "Longitud"), codes
// that no catalogue lists, a code without level digit, and on the substation
// equipment rows without identifier on both sides of the cross-reference.
#include <string>

#include "reference/names.hpp"
#include "sample/catalogue_codes.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/sheet_units.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

// Builds inventory tables row by row, each from its own random stream of the plan. The project and
// substation lists fill a SheetBuilder directly. The UC sheets use a UcSheet and two lambdas:
// `row` chooses a unit, with its substation or line where the sheet has one, and hands it to
// `write`, which adds the shared cells, then the sheet's own, and closes the row. Planted rows
// come first, then the sheet's special cases, then the random rows. Adding or moving a draw
// changes the later values of that sheet.
constexpr std::size_t kProjects = 5;
// Project values are whole multiples of this: draws of 1 to 40 give 250 million to 10000 million.
constexpr std::int64_t kProjectCostStep = 250'000'000;

// A multiple of 5 from 5 to 40.
Cell drawn_capacity(Random& rng) {
  return Cell::integer(5 * rng.between(1, 8));
}

}  // namespace

Table make_projects(const OperatorPlan& plan) {
  Random rng = plan.stream(1);
  // The names are repeated as literals in the loop; one that differs from this list makes column()
  // throw.
  SheetBuilder sheet(sheet_name(1), {"Código proyecto", "Nombre proyecto", "Año", "Valor"},
                     kProjects);
  for (std::size_t i = 1; i <= kProjects; ++i) {
    sheet.column("Código proyecto").push_back(Cell("PI-" + std::to_string(i)));
    sheet.column("Nombre proyecto").push_back(Cell("Proyecto " + std::to_string(i)));
    sheet.column("Año").push_back(Cell::integer(rng.between(2019, kLastYear)));
    sheet.column("Valor").push_back(Cell::integer(rng.between(1, 40) * kProjectCostStep));
    sheet.end_row();
  }
  return sheet.build();
}

Table make_basic_substations(const OperatorPlan& plan) {
  Random rng = plan.stream(kBasicSubstations);
  SheetBuilder sheet(sheet_name(kBasicSubstations),
                     {kIUS, kTipoInventario, "Nombre", kNivel, kAnoEntrada},
                     static_cast<std::size_t>(plan.substations()));
  // Numbers run from 1 without gaps, so a substation drawn from 1 to plan.substations() on another
  // sheet is found here.
  for (std::int64_t ius = 1; ius <= plan.substations(); ++ius) {
    sheet.column(kIUS).push_back(Cell::integer(ius));
    sheet.column(kTipoInventario).push_back(Cell(rng.percent(85) ? kINVA : kINVTR));
    sheet.column("Nombre").push_back(Cell("Subestación " + std::to_string(ius)));
    // Computed rather than drawn, by the same rule the UC sheets use to choose units, so the
    // sheets agree: substation 3 gets 2 + 4 % 4 = 2.
    sheet.column(kNivel).push_back(Cell::integer(OperatorPlan::substation_level(ius)));
    sheet.column(kAnoEntrada).push_back(Cell::integer(rng.between(kFirstYear, kLastYear)));
    sheet.end_row();
  }
  return sheet.build();
}

Table make_compensations(const OperatorPlan& plan) {
  UcSheet sheet(plan, kCompensations, {kIUS, kCapacidad});
  Random rng = plan.stream(kCompensations);
  UnitPicker units(plan.codes());
  // Takes unit and substation as arguments so that special rows can fix both, while `row` draws
  // them.
  auto write = [&](const Identity& who, const PickedUnit& unit, std::int64_t ius,
                   std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.column(kIUS).push_back(Cell::integer(ius));
    sheet.column(kCapacidad).push_back(drawn_capacity(rng));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    // The substation is drawn before the unit because its level decides which units fit.
    const std::int64_t ius = rng.between(1, plan.substations());
    write(who, compensation_unit(rng, units, OperatorPlan::substation_level(ius)), ius, entry);
  };
  write_planted_rows(sheet, kCompensations, row);
  row(sheet.ids().inventory(kINVTR), std::nullopt);
  // The row is already closed, so back() is its cell. Overwriting it keeps the columns equal in
  // length and uses no draw, which leaves the rows that follow unchanged.
  sheet.column(kFraccionCosto).back() = Cell("cien");
  row(sheet.ids().inventory(kINVA), std::nullopt);
  sheet.column(kRPP).back() = Cell("n/a");
  // Calls write() directly to set the code instead of having one picked. Substation 3 exists in
  // any plan, since there are at least 6.
  write(sheet.ids().inventory(kINVA), {Cell(kUnlistedCompensation), kNotStr}, 3, std::nullopt);
  // With the default 40 rows this asks for 40 * 1 / 16 = 2 rows by whole division, fewer than the
  // special rows above; below 16 rows it asks for none.
  write_random_rows(sheet, rng, plan.random_rows(kCompensations), row);
  return sheet.build();
}

Table make_line_equipment(const OperatorPlan& plan) {
  UcSheet sheet(plan, kLineEquipment, {kIUL, kCantidad});
  Random rng = plan.stream(kLineEquipment);
  UnitPicker units(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::int64_t iul,
                   std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.column(kIUL).push_back(Cell::integer(iul));
    sheet.column(kCantidad).push_back(Cell::integer(rng.between(1, 4)));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    // Drawn from the plan's line numbers, 1 to lines(); the level computed from it then selects
    // the equipment.
    const std::int64_t iul = rng.between(1, plan.lines());
    write(who, line_equipment_unit(rng, units, OperatorPlan::line_level(iul)), iul, entry);
  };
  write_planted_rows(sheet, kLineEquipment, row);
  row(sheet.ids().inventory(kINVA), std::nullopt);
  // Replaces the whole number from 1 to 4 that write() has just stored.
  sheet.column(kCantidad).back() = Cell("dos");
  write(sheet.ids().inventory(kINVA), {Cell(kUnlistedLineEquipment), kNotStr}, 1, std::nullopt);
  write_random_rows(sheet, rng, plan.random_rows(kLineEquipment), row);
  return sheet.build();
}

Table make_substation_equipment(const OperatorPlan& plan) {
  UcSheet sheet(plan, kSubstationEquipment, {kIUS});
  Random rng = plan.stream(kSubstationEquipment);
  UnitPicker units(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::int64_t ius,
                   std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.column(kIUS).push_back(Cell::integer(ius));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    // The level of this substation, 2 to 5, goes on to the unit choice, so the equipment fits the
    // level on the basic sheet.
    const std::int64_t ius = rng.between(1, plan.substations());
    write(who, substation_equipment_unit(rng, units, OperatorPlan::substation_level(ius)), ius,
          entry);
  };
  write_planted_rows(sheet, kSubstationEquipment, row);
  // Rows without identifier: the BRAFO one finds the INVA one, so the column
  // of identifiers also holds an empty cell (and reads as fractions).
  row(sheet.ids().inventory(kINVA, Cell()), std::nullopt);
  row(sheet.ids().brafo_in_inventory(Cell()), std::nullopt);
  row(sheet.ids().inventory(kINVA), std::nullopt);
  sheet.column(kRPP).back() = Cell("-");
  // Substations 4 and 2, used here and in the next row, lie within the plan's minimum of 6.
  write(sheet.ids().inventory(kINVA), {Cell(kUnlistedSubstationEquipment), kStr}, 4, std::nullopt);
  write(sheet.ids().inventory(kINVTR), {Cell(kCodeWithoutLevel), kNotStr}, 2, std::nullopt);
  write_random_rows(sheet, rng, plan.random_rows(kSubstationEquipment), row);
  return sheet.build();
}

Table make_distribution_transformers(const OperatorPlan& plan) {
  // No columns beyond those UcSheet brings itself, so write() only adds the common cells and
  // closes the row.
  UcSheet sheet(plan, kDistributionTransformers, {});
  Random rng = plan.stream(kDistributionTransformers);
  UnitPicker units(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.end_row();
  };
  // Needs no place to find a level: distribution units are picked at level 1.
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    write(who, distribution_transformer_unit(rng, units), entry);
  };
  write_planted_rows(sheet, kDistributionTransformers, row);
  write(sheet.ids().inventory(kINVA), {Cell(kUnlistedDistributionTransformer), kNotStr},
        std::nullopt);
  write_random_rows(sheet, rng, plan.random_rows(kDistributionTransformers), row);
  return sheet.build();
}

Table make_distribution_networks(const OperatorPlan& plan) {
  UcSheet sheet(plan, kDistributionNetworks,
                {kLongitud, kRPPINVTR, kCantidadINVTR, kCantidadBRAFO});
  Random rng = plan.stream(kDistributionNetworks);
  UnitPicker units(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    // Drawn in whole hundredths, so lengths run from 0.05 to 5.00. The cast comes before the
    // division, which would otherwise drop the decimals.
    sheet.column(kLongitud).push_back(
        Cell::fraction(static_cast<double>(rng.between(5, 500)) / 100));
    // Four rows in five get a whole 0, the others 0.2, so the column mixes integer and fraction
    // cells.
    sheet.column(kRPPINVTR).push_back(rng.percent(80) ? Cell::integer(0) : Cell::fraction(0.2));
    sheet.column(kCantidadINVTR).push_back(Cell::integer(rng.between(1, 3)));
    // Other rows push nothing and get their empty cell from end_row(). The draw is skipped too, so
    // whether a row is BRAFO shifts the draws after it.
    if (who.brafo()) sheet.column(kCantidadBRAFO).push_back(Cell::integer(rng.between(1, 3)));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    write(who, network_unit(rng, units), entry);
  };
  write_planted_rows(sheet, kDistributionNetworks, row);
  row(sheet.ids().inventory(kINVA), std::nullopt);
  // Overwrites the length of the row just closed; its other cells stay as drawn.
  sheet.column(kLongitud).back() = Cell("N/A");
  write(sheet.ids().inventory(kINVTR), {Cell(kUnlistedNetwork), kNotStr}, std::nullopt);
  // Twice the plan's rows, 32 sixteenths: 80 for the default 40, and 1000000 at kMaxRows. These
  // come on top of the rows planted above.
  write_random_rows(sheet, rng, plan.random_rows(kDistributionNetworks), row);
  return sheet.build();
}

}  // namespace brae::sample
