// "formato9_UC_equipos_SE": substation equipment, valued at the catalogue's
// installed value reduced by the cost fraction and "RPP".
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/simple_rule.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

// "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × (1 − "RPP") × "ValorInstalado".
Column substation_equipment_value(const Table& df) {
  return recognised_value(df, kValueWithoutUse);
}

}  // namespace

Table value_equipos_SE(const Table& rows, RunState& state) {
  static const SimpleRule rule = {
      kHojaEquiposSE,
      std::nullopt,
      {kValorInstalado, kRPP, kFraccionCosto, kActivoReconocidoVerificador},
      validar_eqse,
      substation_equipment_value,
      {kActivoReconocido},
      {kAnoSalida}};
  return value_simple_sheet(rows, state, rule);
}

}  // namespace brae::valuation
