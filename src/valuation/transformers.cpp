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
#include <vector>

#include "reference/catalogues.hpp"
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/cross_reference.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/transformer_levels.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

const std::vector<std::string> kCleanedColumns = {
    kCostoInstalacion,
    kValorUnitMVA,
    kCapacidad,
    kPorcentajeUso,
    kRPP,
    kFraccionCosto,
    kActivoReconocidoVerificador,
    kPotenciaBaja1,
    kPotenciaBaja2,
};

}  // namespace

Table value_transformadores(const Table& rows, RunState& state) {
  if (rows.rows() == 0) return Table(kHojaTransformadores);

  Table df = get_BRAFO_data(rows, state.bra0, kHojaTransformadores);
  df = reference::df_cost_inst(state.catalogues, df, kHojaTransformadores);
  df.set_name(kHojaTransformadores);
  clean_cols(df, kCleanedColumns, kHojaTransformadores, state.out);
  validar_trafos(df);
  // The catalogue join stacks its two chapters, so labels repeat until here.
  df.relabel();

  set_transformer_level(df);
  set_transformer_kind(df);
  set_winding_shares(df);
  df.set(kValorInstalado, df[kCostoInstalacion] + df[kValorUnitMVA] * df[kCapacidad]);
  df.set(kValorReconocido, recognised_value(df, kValueWithUse));

  Table valued = get_BRAFO_val(df, kHojaTransformadores, state.BRA0_base_year);
  state.BRAE_tf = valued;
  return valued;
}

}  // namespace brae::valuation
