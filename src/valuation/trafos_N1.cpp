// "formato11_trafos_N1": distribution transformers, valued at the catalogue's
// installed value reduced by "RPP".
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

Table value_trafos_N1(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaTrafosN1,
      .cleaned = {kValorInstalado, kRPP, kActivoReconocidoVerificador},
      .check = validar_trafos_distribucion,
      .level = LevelFold::None,
      // "ActivoReconocidoVerificador" × (1 − "RPP") × "ValorInstalado".
      .value = {.share = {.recognition = kActivoReconocidoVerificador}, .cost = kValorInstalado},
      .read_as_is = {kActivoReconocido},
      .read_as_is_brafo = {kAnoSalida, kAnoEntrada}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
