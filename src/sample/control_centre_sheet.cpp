// "formato10_CC" of the sample inventory: control-centre equipment and
// software, and the master station's control house "N0P13", which only the
// planted rows hold: one recognised house among the INVA rows (valued over the
// largest area of its type) with a second, unrecognised one; two recognised
// houses among the INVTR rows (reported, not valued by area); one BRAFO house
// found in the BRA0.
#include "reference/names.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/sheet_units.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

Table make_control_centre(const OperatorPlan& plan) {
  UcSheet sheet(plan, kControlCentre, {kIUS});
  Random rng = plan.stream(kControlCentre);
  const CodePool pool = control_centre_pool(plan.codes());
  auto write = [&](const Identity& who, const PickedUnit& unit, std::optional<std::int64_t> entry) {
    sheet.common(rng, who, unit.code, unit.str, entry);
    sheet.column(kIUS).push_back(Cell::integer(rng.between(1, plan.substations())));
    sheet.end_row();
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    write(who, control_centre_unit(rng, pool), entry);
  };
  write_planted_rows(sheet, kControlCentre, row);

  const PickedUnit house{Cell(kMasterStationHouse), kNotStr};
  const auto master_house = [&](const Identity& who, int recognised) {
    write(who, house, std::nullopt);
    sheet.column(kActivoReconocidoVerificador).back() = Cell::integer(recognised);
  };
  master_house(sheet.ids().inventory(kINVA), 1);
  master_house(sheet.ids().inventory(kINVA), 0);
  master_house(sheet.ids().inventory(kINVTR), 1);
  master_house(sheet.ids().inventory(kINVTR), 1);
  master_house(sheet.ids().brafo_in_bra0(4), 1);
  write(sheet.ids().inventory(kINVA), {Cell(kUnlistedControlCentreUnit), kNotStr}, std::nullopt);
  write_random_rows(sheet, rng, plan.random_rows(kControlCentre), row);
  return sheet.build();
}

}  // namespace brae::sample
