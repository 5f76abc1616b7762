// "formato12_redes_N1": distribution networks, valued at the catalogue's
// installed value times the operator's quantity, reduced by "RPP INVTR". Its
// "RPP" and "Cantidad BRAFO" matter only for BRAFO rows (residual value), and
// "Longitud" is cleaned but read by no rule.
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

Table value_redes_N1(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaRedesN1,
      .cleaned = {kValorInstalado, kRPPINVTR, kCantidadINVTR, kActivoReconocidoVerificador,
                  kLongitud},
      .check = validar_redes_distribucion,
      .level = LevelFold::None,
      // "ActivoReconocidoVerificador" × (1 − "RPP INVTR") × "ValorInstalado" ×
      // "Cantidad INVTR".
      .value = {.share = {.recognition = kActivoReconocidoVerificador, .rpp = kRPPINVTR},
                .cost = kValorInstalado,
                .quantity = kCantidadINVTR},
      .read_as_is = {kActivoReconocido, kRPP},
      .read_as_is_brafo = {kAnoSalida, kAnoEntrada, kCantidadBRAFO}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
