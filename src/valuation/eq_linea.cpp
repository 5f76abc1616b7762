// "formato8_UC_eq_linea": line equipment, valued at the catalogue's installed
// value times the quantity, reduced by the cost fraction and "RPP". The
// catalogue lookup is given the sheet's name but attaches the default columns.
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

Table value_eq_linea(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaEqLinea,
      .catalogue_sheet = kHojaEqLinea,
      .cleaned = {kValorInstalado, kRPP, kFraccionCosto, kCantidad, kActivoReconocidoVerificador},
      .check = validar_eqlin,
      .level = LevelFold::None,
      // "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × (1 − "RPP")
      // × "ValorInstalado" × "Cantidad".
      .value = {.share = kValueWithoutUse.share, .cost = kValorInstalado, .quantity = kCantidad},
      .read_as_is = {kActivoReconocido},
      .read_as_is_brafo = {kAnoSalida}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
