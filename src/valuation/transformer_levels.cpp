// Level, kind and winding shares of power transformers.
#include "valuation/transformer_levels.hpp"

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr long long kLevelUnset = 0;
// A second low side at one of these levels makes a three-winding transformer;
// level 1 does not.
const std::vector<Cell> kThreeWindingLowLevels = {Cell(2), Cell(3), Cell(4)};
// A high side at one of these levels is part of the national transmission
// system.
constexpr long long kTransmissionLevels[] = {5, 6};

}  // namespace

void set_transformer_level(Table& df) {
  df.set(kNT, Cell(kLevelUnset));
  df.set_where(not_empty(df[kNivelBaja1]), kNT, df[kNivelBaja1]);
  df.set_where(isin(df[kNivelBaja2], kThreeWindingLowLevels), kNT, Cell(kThreeWindingLevel));
}

void set_transformer_kind(Table& df) {
  df.set(kTipoNivel, Cell());
  for (long long level : kTransmissionLevels) {
    df.set_where(eq(df[kNivelAlta], Cell(level)), kTipoNivel, Cell(kSTN));
  }
  df.set_where(isin(df[kNivelBaja2], kThreeWindingLowLevels), kTipoNivel, Cell(kTridevanado));
}

void set_winding_shares(Table& df) {
  const Column low_side_power = df[kPotenciaBaja1] + df[kPotenciaBaja2];
  df.set(kFactorSecundarioVerif, df[kPotenciaBaja1] / low_side_power);
  df.set(kFactorTerciarioVerif, df[kPotenciaBaja2] / low_side_power);
}

}  // namespace brae::valuation
