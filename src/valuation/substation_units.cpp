// The rule of the sheet "formato6_UC_SE" (constructive units of substations).
//
// Every unit receives a base value from its catalogue unit value and its
// factors. Bays and cells of power transformers then take the voltage level of
// their transformer from the transformer list; control houses and common
// modules are valued by their own steps; BRAFO units finally get their residual
// value. The catalogue join comes before the cross-reference here, because the
// cross-reference of this sheet copies the base inventory's "TipoUC".
//
// Row order of the valued sheet, within the INVA/INVTR part and within the
// BRAFO part: other units, then transformer bays and cells, then control houses.
#include <string>
#include <vector>

#include "reference/names.hpp"
#include "table/column_join.hpp"
#include "table/error_place.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/common_modules.hpp"
#include "valuation/control_houses.hpp"
#include "valuation/listas_sheets.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/transformer_list.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// Bays and cells of a transformer of the national transmission system are
// filed under level 4.
constexpr long long kTransmissionLevel = 4;

const std::vector<Cell> kTransformerUnits = {Cell(kCeldaTrafo), Cell(kBahiaTrafo),
                                             Cell(kBahiaTrafoSTN)};

// The sheet's own columns that the rule reads before any join has renamed or
// reordered the rows, checked here so that an error can name the row. A BRAFO
// unit's own "IUS" is replaced by the cross-reference, so it is not read.
void check_sheet(const Table& rows) {
  for (const char* column : {kUIATransformador, kIUS}) {
    if (!rows.has(column)) throw ErrorPlace().sheet(kHojaUCSE).missing_column(column);
  }
  const Column& ius = rows[kIUS];
  const Mask brafo = eq(rows[kTipoInventario], Cell(kBRAFO));
  for (std::size_t row = 0; row < rows.rows(); ++row) {
    const Cell& value = ius[row];
    if (brafo[row] || !value.is_text() || is_digit_text(value.as_text())) continue;
    throw ErrorPlace().sheet(kHojaUCSE).column(kIUS).row(rows, row).value(value).error(
        "no es un identificador de subestación (un número)");
  }
}

Table transformer_list(const RunState& state) {
  const Table& listed = listas_sheet(state.listas, kListasTransformers, {});
  Table list =
      state.BRAE_tf ? BRA0_INVTR_tf_list(*state.BRAE_tf, listed) : BRA0_INVTR_tf_list(listed);
  for (const char* column : {kNivelAlta, kTipoNivel}) {
    if (!list.has(column))
      throw listas_place(state.listas, kListasTransformers).missing_column(column);
  }
  return list;
}

// A name for the list's level that neither table carries, so that the join
// leaves the row's own "NT" in its place.
std::string free_name(const Table& a, const Table& b) {
  std::string name = "NT lista de transformadores";
  while (a.has(name) || b.has(name))
    name += "_";
  return name;
}

// Bays and cells of transformers take the level of their transformer: the
// list's level, or the unit's own when the list has none; the unit's level when
// the transformer's high side is above it; 4 then for a transformer of the
// national transmission system.
Table level_transformer_units(Table units, const Table& list, const Workbook& listas,
                              std::string_view inventory_file) {
  Table renamed = list;
  const std::string list_level = free_name(units, list);
  renamed.rename({{kNT, list_level}});
  Table joined = std::move(units);
  join_columns(joined, renamed, {kUIATransformador},
               listas_join("el cruce con la lista de transformadores", listas, inventory_file));
  joined.set(kNT, coalesce(joined[list_level], joined[kNT]));
  joined.drop(list_level);

  const Mask above_unit = gt(joined[kNivelAlta], joined[kNT_UC]);
  joined.set_where(above_unit, kNT, joined[kNT_UC]);
  joined.set_where(above_unit & eq(joined[kTipoNivel], Cell(kSTN)), kNT, Cell(kTransmissionLevel));
  return joined;
}

// Bays and cells of transformers take the level of their transformer; they
// follow the other units, which keep their place in the sheet's table.
void level_of_transformer_units(Table& df, RunState& state) {
  const Mask transformer_units = isin(df[kTipoUC], kTransformerUnits);
  Table units = df.filter(transformer_units);
  units.set(kUIATransformador, convert_value(units[kUIATransformador]));
  units = level_transformer_units(std::move(units), transformer_list(state), state.listas,
                                  state.inventory_file);
  const std::size_t others = df.rows() - units.rows();
  move_rows_to_end(df, transformer_units);
  replace_last_rows(df, others, units);
  df.names_as_text();
  df.set_name(kHojaUCSE);
}

// Control houses and common modules, valued from the base value.
void control_houses_and_common_modules(Table& df, RunState& state) {
  df = control_houses(std::move(df), state.listas, state.inventory_file);
  df = common_modules(std::move(df), state.listas, state.inventory_file);
}

}  // namespace

Table value_UC_SE(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaUCSE,
      .catalogue_join = CatalogueJoin::BeforeCrossReference,
      .catalogue_sheet = kHojaUCSE,
      .cleaned = {kValorInstalado, kRPP, kFraccionCosto, kActivoReconocidoVerificador,
                  kAreaReconocida, kPorcentajeUso},
      .check = validar_ucse,
      .level = LevelFold::FiveAndSixAsFour,
      // The base value of every unit.
      .value = kValueWithUse,
      .steps = {.rows_as_read = check_sheet,
                .before_value = level_of_transformer_units,
                .after_value = control_houses_and_common_modules}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
