// "formato5_UC_compensaciones": compensation units, valued at their catalogue
// installation cost reduced by the cost fraction, the use percentage and "RPP".
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/simple_rule.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

// "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × ("Porcentaje uso" / 100)
// × (1 − "RPP") × "CostoInstalacion".
Column compensation_value(const Table& df) {
  return recognised_value(df, {.share = kValueWithUse.share, .cost = kCostoInstalacion});
}

}  // namespace

Table value_compensaciones(const Table& rows, RunState& state) {
  static const SimpleRule rule = {
      kHojaCompensaciones,
      kHojaCompensaciones,
      {kCostoInstalacion, kRPP, kFraccionCosto, kPorcentajeUso, kActivoReconocidoVerificador},
      validar_compensaciones,
      compensation_value,
      {kActivoReconocido},
      {kAnoSalida}};
  return value_simple_sheet(rows, state, rule);
}

}  // namespace brae::valuation
