// Base value of substation units.
#include "valuation/substation_base_value.hpp"

namespace brae::valuation {

namespace {

constexpr long long kPercent = 100;

}  // namespace

Column substation_base_value(const Table& df) {
  const Cell percent(kPercent);
  return df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / percent) *
         (df["Porcentaje uso"] / percent) * (Cell(1) - df["RPP"]) * df["ValorInstalado"];
}

}  // namespace brae::valuation
