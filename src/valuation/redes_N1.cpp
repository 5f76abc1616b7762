// "formato12_redes_N1": distribution networks, valued at the catalogue's
// installed value times the operator's quantity, reduced by "RPP INVTR". Its
// "RPP" and "Cantidad BRAFO" matter only for BRAFO rows (residual value), and
// "Longitud" is cleaned but read by no rule.
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/simple_rule.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

// "ActivoReconocidoVerificador" × (1 − "RPP INVTR") × "ValorInstalado" × "Cantidad INVTR".
Column distribution_network_value(const Table& df) {
  return recognised_value(df,
                          {.share = {.recognition = kActivoReconocidoVerificador, .rpp = kRPPINVTR},
                           .cost = kValorInstalado,
                           .quantity = kCantidadINVTR});
}

}  // namespace

Table value_redes_N1(const Table& rows, RunState& state) {
  static const SimpleRule rule = {
      kHojaRedesN1,
      std::nullopt,
      {kValorInstalado, kRPPINVTR, kCantidadINVTR, kActivoReconocidoVerificador, kLongitud},
      validar_redes_distribucion,
      distribution_network_value,
      {kActivoReconocido, kRPP},
      {kAnoSalida, kAnoEntrada, kCantidadBRAFO}};
  return value_simple_sheet(rows, state, rule);
}

}  // namespace brae::valuation
