// "formato11_trafos_N1": distribution transformers, valued at the catalogue's
// installed value reduced by "RPP".
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/simple_rule.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

// "ActivoReconocidoVerificador" × (1 − "RPP") × "ValorInstalado".
Column distribution_transformer_value(const Table& df) {
  return recognised_value(
      df, {.share = {.recognition = kActivoReconocidoVerificador}, .cost = kValorInstalado});
}

}  // namespace

Table value_trafos_N1(const Table& rows, RunState& state) {
  static const SimpleRule rule = {kHojaTrafosN1,
                                  std::nullopt,
                                  {kValorInstalado, kRPP, kActivoReconocidoVerificador},
                                  validar_trafos_distribucion,
                                  distribution_transformer_value,
                                  {kActivoReconocido},
                                  {kAnoSalida, kAnoEntrada}};
  return value_simple_sheet(rows, state, rule);
}

}  // namespace brae::valuation
