// The check functions of the nine UC sheets.
//
// Each sets "FactorValorReconocido", the factor by which the operator's
// recognition flag, cost fraction, use percentage and "RPP" modify the value of
// a row (shown to the reviewer; the value itself uses
// "ActivoReconocidoVerificador"), then the unit's voltage level "NT_UC". Both
// columns are appended, or overwritten in place when the sheet has them. The
// operands are read as the table holds them: the cleaned columns are numbers,
// and "ActivoReconocido", "Numero de conductores" and, on the distribution
// network sheet, "RPP" are checked to hold numbers or empty cells, since they are
// used as read.
#include "valuation/checks.hpp"

#include "reference/names.hpp"
#include "table/error.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/unit_level.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr const char* kIncluyeFactor = kINVA;  // the type for which lines get the factor

const Column& numbers(const Table& df, std::string_view column) {
  df.require_numbers(column);
  return df[column];
}

// The operator's recognition, scaled as each sheet's factor is.
constexpr RecognisedShare kShare = {.recognition = kActivoReconocido};
constexpr RecognisedShare kCostShare = {.recognition = kActivoReconocido, .cost_fraction = true};
constexpr RecognisedShare kUsedCostShare = {
    .recognition = kActivoReconocido, .cost_fraction = true, .use = true};

Table& with_factor(Table& df, Column factor) {
  df.set(kFactorValorReconocido, std::move(factor));
  return nivel_tension_UC(df);
}

// The level of one unit code's second character: a digit as its number, 5 and
// 6 as 4; "C" as 0; another character as that text; none as empty.
Cell unit_level(const Cell& second) {
  const Cell level = level_of_character(second, LevelFold::FiveAndSixAsFour);
  if (!level.empty() || second.empty()) return level;
  return second.as_text() == "C" ? Cell(0) : second;
}

}  // namespace

Table& nivel_tension_UC(Table& df) {
  Column levels = second_char(df[kUnidadConstructiva]);
  for (Cell& level : levels)
    level = unit_level(level);
  df.set(kNT_UC, std::move(levels));
  return df;
}

Table& validar_trafos(Table& df) {
  return with_factor(df, recognised_share(df, kUsedCostShare));
}
Table& validar_compensaciones(Table& df) {
  return with_factor(df, recognised_share(df, kUsedCostShare));
}
Table& validar_ucse(Table& df) {
  return with_factor(df, recognised_share(df, kUsedCostShare));
}

Table& validar_lineas(Table& df, std::string_view tipo_inventario, const Cell& factor_conductores) {
  if (tipo_inventario != kIncluyeFactor) return nivel_tension_UC(df);
  const Column base = recognised_share(df, {.recognition = kActivoReconocido,
                                            .factor = kFactor44,
                                            .cost_fraction = true,
                                            .rpp = nullptr});
  const Column with_conductors =
      base * (numbers(df, kNumeroConductores) / factor_conductores) * (Cell(1) - numbers(df, kRPP));
  const Column without_conductors = base * (Cell(1) - numbers(df, kRPP));
  // A row whose "EsConductor" is empty (unit not in the catalogue) is no conductor.
  const Mask conductor = eq(df[kEsConductor], Cell(1));
  df.set(kFactorValorReconocido, Cell(0));
  df.set_where(conductor, kFactorValorReconocido, with_conductors);
  df.set_where(!conductor, kFactorValorReconocido, without_conductors);
  return nivel_tension_UC(df);
}

Table& validar_eqlin(Table& df) {
  return with_factor(df, recognised_share(df, kCostShare));
}
Table& validar_eqse(Table& df) {
  return with_factor(df, recognised_share(df, kCostShare));
}
Table& validar_uccc(Table& df) {
  return with_factor(df, recognised_share(df, kCostShare));
}
Table& validar_trafos_distribucion(Table& df) {
  return with_factor(df, recognised_share(df, kShare));
}
Table& validar_redes_distribucion(Table& df) {
  return with_factor(df, recognised_share(df, kShare));
}

}  // namespace brae::valuation
