// Control centre valuation ("formato10_CC").
//
// Units are valued like a simple sheet: catalogue cost scaled by the
// recognition, cost-fraction and RPP factors. The master station's control
// house ("N0P13") is priced per area: when an inventory type has exactly one
// recognised master-station control house, it is valued over the largest
// recognised area among the units of its type; when a type has several, the
// rule only reports it. Master-station control houses are filed under
// category 10 ("Centro de control").
#include <array>

#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr std::array<const char*, 3> kTypesInReportOrder = {kINVA, kINVTR, kBRAFO};

// A type with a single recognised master-station control house values every
// "N0P13" row of that type over the type's largest recognised area.
void apply_master_station_rule(Table& df, std::ostream& out) {
  const Mask is_house = eq(df[kUnidadConstructiva], Cell(kN0P13));
  const Mask recognised = eq(df[kActivoReconocidoVerificador], Cell(1));
  std::array<std::size_t, kTypesInReportOrder.size()> counts{};
  for (std::size_t t = 0; t < kTypesInReportOrder.size(); ++t) {
    counts[t] =
        (eq(df[kTipoInventario], Cell(kTypesInReportOrder[t])) & is_house & recognised).count();
  }
  for (std::size_t t = 0; t < kTypesInReportOrder.size(); ++t) {
    if (counts[t] > 1) {
      out << "hay " << counts[t] << " casas de control de estación maestra" << std::endl;
      continue;
    }
    if (counts[t] != 1) continue;
    const Mask of_type = eq(df[kTipoInventario], Cell(kTypesInReportOrder[t]));
    const Cell largest_area = max(df.filter(of_type)[kAreaReconocida]);
    const Mask houses = of_type & is_house;
    df.set_where(houses, kAreaReconocida, largest_area);
    df.set_where(houses, kValorReconocido,
                 recognised_value(df, kValueWithoutUse) * df[kAreaReconocida]);
  }
}

// The master-station control houses: valued by area, filed under category 10.
void master_station_houses(Table& df, RunState& state) {
  apply_master_station_rule(df, state.out);
  df.set_where(eq(df[kUnidadConstructiva], Cell(kN0P13)), kCategoria, Cell(kControlCentreCategory));
}

}  // namespace

Table value_CC(const Table& rows, RunState& state) {
  static const SheetRule rule = {.sheet = kHojaCC,
                                 .catalogue_sheet = kHojaCC,
                                 .cleaned = {kValorInstalado, kRPP, kFraccionCosto,
                                             kActivoReconocidoVerificador, kAreaReconocida},
                                 .check = validar_uccc,
                                 .level = LevelFold::None,
                                 .value = kValueWithoutUse,
                                 .steps = {.after_value = master_station_houses}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
