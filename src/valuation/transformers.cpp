// The rule of the sheet "formato4_UC_transformadores" (power transformers).
//
// A transformer is valued as its installation cost plus its cost per MVA times
// its capacity, scaled by the verifier's recognition, the cost fraction, the use
// percentage and the RPP. The rule also files it under a level "NT" for the
// summary (the first low side's level, or 10 for a three-winding transformer),
// marks its kind "TipoNivel" (fed from level 5 or 6: "STN"; three windings:
// "Tridevanado") and computes the share of each low-side winding in the low-side
// power, with which the summary splits a three-winding transformer's value. The
// valued sheet is kept as the run's transformer table for the substation rule.
#include "valuation/checks.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/transformer_levels.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// Level, kind, winding shares and installed value, before the value.
void transformer_columns(Table& df, RunState&) {
  // The catalogue join stacks its two chapters, so labels repeat until here.
  df.relabel();
  set_transformer_level(df);
  set_transformer_kind(df);
  set_winding_shares(df);
  df.set(kValorInstalado, df[kCostoInstalacion] + df[kValorUnitMVA] * df[kCapacidad]);
}

void keep_transformer_table(const Table& valued, RunState& state) {
  state.BRAE_tf = valued;
}

}  // namespace

Table value_transformadores(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaTransformadores,
      .catalogue_sheet = kHojaTransformadores,
      .cleaned = {kCostoInstalacion, kValorUnitMVA, kCapacidad, kPorcentajeUso, kRPP,
                  kFraccionCosto, kActivoReconocidoVerificador, kPotenciaBaja1, kPotenciaBaja2},
      .check = validar_trafos,
      .value = kValueWithUse,
      .steps = {.before_value = transformer_columns, .after_residual = keep_transformer_table}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
