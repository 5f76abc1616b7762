// "formato10_CC" of the sample inventory: control-centre equipment and
// software, and the master station's control house "N0P13", which only the
// planted rows hold: one recognised house among the INVA rows (valued over the
// largest area of its type) with a second, unrecognised one; two recognised
// houses among the INVTR rows (reported, not valued by area); one BRAFO house
// found in the BRA0.
#include "sample/inventory_sheets.hpp"
#include "sample/sheet_units.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

Table make_control_centre(const OperatorPlan& plan) {
  UcSheet sheet(plan, kControlCentre, {"IUS"});
  Random rng = plan.stream(kControlCentre);
  const CodePool pool = control_centre_pool(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.column("IUS").push_back(Cell::integer(rng.between(1, plan.substations())));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    write(who, control_centre_unit(rng, pool), entry);
  };
  write_planted_rows(sheet, kControlCentre, row);

  const PickedUnit house{Cell(kMasterStationHouse), kNotStr};
  const auto master_house = [&](const Identity& who, int recognised) {
    write(who, house, std::nullopt);
    sheet.column("ActivoReconocidoVerificador").back() = Cell::integer(recognised);
  };
  master_house(sheet.ids().inventory("INVA"), 1);
  master_house(sheet.ids().inventory("INVA"), 0);
  master_house(sheet.ids().inventory("INVTR"), 1);
  master_house(sheet.ids().inventory("INVTR"), 1);
  master_house(sheet.ids().brafo_in_bra0(4), 1);
  write(sheet.ids().inventory("INVA"), {Cell(kUnlistedControlCentreUnit), kNotStr}, std::nullopt);
  write_random_rows(sheet, rng, plan.random_rows(kControlCentre), row);
  return sheet.build();
}

}  // namespace brae::sample
