// "formato5_UC_compensaciones": compensation units, valued at their catalogue
// installation cost reduced by the cost fraction, the use percentage and "RPP".
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

Table value_compensaciones(const Table& rows, RunState& state) {
  static const SheetRule rule = {.sheet = kHojaCompensaciones,
                                 .catalogue_sheet = kHojaCompensaciones,
                                 .cleaned = {kCostoInstalacion, kRPP, kFraccionCosto,
                                             kPorcentajeUso, kActivoReconocidoVerificador},
                                 .check = validar_compensaciones,
                                 .level = LevelFold::None,
                                 // "ActivoReconocidoVerificador" × ("Fracción costo" / 100) ×
                                 // ("Porcentaje uso" / 100) × (1 − "RPP") × "CostoInstalacion".
                                 .value = {.share = kValueWithUse.share, .cost = kCostoInstalacion},
                                 .read_as_is = {kActivoReconocido},
                                 .read_as_is_brafo = {kAnoSalida}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
