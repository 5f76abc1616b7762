// Base value of substation units.
#include "valuation/substation_base_value.hpp"

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

Column substation_base_value(const Table& df) {
  const Cell percent(kPercent);
  // Recognition 1, cost fraction 50, use 80, RPP 0.1 and installed value 1000 give 1 × 0.5 × 0.8 ×
  // 0.9 × 1000 = 360.
  return df[kActivoReconocidoVerificador] * (df[kFraccionCosto] / percent) *
         (df[kPorcentajeUso] / percent) * (Cell(1) - df[kRPP]) * df[kValorInstalado];
}

}  // namespace brae::valuation
