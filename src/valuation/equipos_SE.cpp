// "formato9_UC_equipos_SE": substation equipment, valued at the catalogue's
// installed value reduced by the cost fraction and "RPP".
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

Table value_equipos_SE(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaEquiposSE,
      .cleaned = {kValorInstalado, kRPP, kFraccionCosto, kActivoReconocidoVerificador},
      .check = validar_eqse,
      .level = LevelFold::None,
      .value = kValueWithoutUse,
      .read_as_is = {kActivoReconocido},
      .read_as_is_brafo = {kAnoSalida}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
