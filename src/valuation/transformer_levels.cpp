// Level, kind, winding shares and value of power transformers.
#include "valuation/transformer_levels.hpp"

namespace brae::valuation {

namespace {

constexpr long long kLevelUnset = 0;
constexpr long long kThreeWindingLevel = 10;
constexpr long long kPercent = 100;
// A second low side at one of these levels makes a three-winding transformer;
// level 1 does not.
const std::vector<Cell> kThreeWindingLowLevels = {Cell(2), Cell(3), Cell(4)};
// A high side at one of these levels is part of the national transmission
// system.
constexpr long long kTransmissionLevels[] = {5, 6};

}  // namespace

void set_transformer_level(Table& df) {
  df.set("NT", Cell(kLevelUnset));
  df.set_where(not_empty(df["Nivel baja 1"]), "NT", df["Nivel baja 1"]);
  df.set_where(isin(df["Nivel baja 2"], kThreeWindingLowLevels), "NT", Cell(kThreeWindingLevel));
}

void set_transformer_kind(Table& df) {
  df.set("TipoNivel", Cell());
  for (long long level : kTransmissionLevels) {
    df.set_where(eq(df["Nivel alta"], Cell(level)), "TipoNivel", Cell("STN"));
  }
  df.set_where(isin(df["Nivel baja 2"], kThreeWindingLowLevels), "TipoNivel", Cell("Tridevanado"));
}

void set_winding_shares(Table& df) {
  const Column low_side_power = df["Potencia baja 1"] + df["Potencia baja 2"];
  df.set("FactorSecundarioVerif", df["Potencia baja 1"] / low_side_power);
  df.set("FactorTerciarioVerif", df["Potencia baja 2"] / low_side_power);
}

Column transformer_value(const Table& df) {
  const Cell percent(kPercent);
  return df["ActivoReconocidoVerificador"] * (df["Fracción costo"] / percent) *
         (df["Porcentaje uso"] / percent) * (Cell(1) - df["RPP"]) * df["ValorInstalado"];
}

}  // namespace brae::valuation
