// Line valuation ("formato7_UC_lineas") and the line table built from the basic
// line sheet.
//
// A line unit is worth its catalogue unit value times its quantity, scaled by
// the recognition, cost-fraction and RPP factors and by the 44 kV underground
// factor; a conductor unit is further scaled by its number of conductors over
// the regulatory conductor factor. "NT" is the unit's level digit, except for
// "N4L93", which takes the level of its line. BRAFO rows then get their
// residual value.
#include <string>

#include "reference/catalogues.hpp"
#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/cross_reference.hpp"
#include "valuation/line_identifiers.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/unit_level.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {
constexpr int kUndergroundVoltage = 44;

// The basic sheet may list one line under identifiers that differ as read but
// share a four-digit form (12 and "0012"); the first of them stands for the
// line, so the join gives at most one row per unit.
Table line_table_by_four_digit_IUL(const Table& ln_fr7) {
  Table lines = ln_fr7;
  lines.set(kIUL, four_digit_IUL(lines, RowNames::WorksheetRows));
  return deduplicate(lines, {kIUL}, Keep::First);
}

Column line_value(const Table& df, const Cell& factor_conductores) {
  df.require_numbers(kNumeroConductores);
  const Column base = recognised_value(df, {.share = {.recognition = kActivoReconocidoVerificador,
                                                      .factor = kFactor44,
                                                      .cost_fraction = true},
                                            .cost = kValorInstalado,
                                            .quantity = kCantidad});
  const Column conductor = base * (df[kNumeroConductores] / factor_conductores);
  const Mask is_conductor = eq(df[kEsConductor], Cell(1));
  Column value = base;
  for (std::size_t row = 0; row < value.size(); ++row) {
    if (is_conductor[row]) value[row] = conductor[row];
  }
  return value;
}

}  // namespace

Table build_line_table(const Table& basic_lines) {
  Table sheet = basic_lines;
  sheet.set_name(kHojaBasicaLineas);
  sheet.require({kIUL, kTensionOperacion, kNivel});
  // Identifiers are read as line numbers only when the line rule joins the
  // table: a row dropped here never has to be one. The table keeps the rows'
  // labels as read, so that error still names the sheet's row.
  const Table with_voltage = sheet.filter(not_empty(sheet[kTensionOperacion]));
  return deduplicate(with_voltage, {kIUL}, Keep::First).select({kIUL, kTensionOperacion, kNivel});
}

Table value_lineas(const Table& rows, RunState& state) {
  if (rows.rows() == 0) return Table(kHojaLineas);
  Table input = rows;
  input.set_name(kHojaLineas);
  // Refused before the rows are reordered, so the message names the row as read.
  // A BRAFO row's own line is replaced by the cross-reference, so only the
  // INVA and INVTR rows are read here.
  four_digit_IUL(input.select({kIUL}).filter(ne(input[kTipoInventario], Cell(kBRAFO))),
                 RowNames::WorksheetRows);
  // Set before the cross-reference, so the inventory rows it copies from carry it.
  input.set(kFactor44, Cell(1));

  Table crossed = get_BRAFO_data(input, state.bra0, kHojaLineas);
  Table df = reference::df_cost_inst(state.catalogues, crossed, std::string_view(kHojaLineas));
  df.set_name(kHojaLineas);

  df.set(kIUL, four_digit_IUL(df, RowNames::Assets));
  if (!state.ln_fr7) {
    throw Error("la tabla de líneas de la hoja \"" + std::string(kHojaBasicaLineas) +
                "\" no se ha construido");
  }
  df = left_join(df, line_table_by_four_digit_IUL(*state.ln_fr7), {kIUL});
  df.set_name(kHojaLineas);
  df.rename({{kNivel, kNTLinea}});

  clean_cols(df,
             {kValorInstalado, kRPP, kFraccionCosto, kCantidad, kTensionOperacion,
              kActivoReconocidoVerificador},
             kHojaLineas, state.out);

  const Mask underground_44kV =
      eq(df[kTensionOperacion], Cell(kUndergroundVoltage)) & eq(df[kTipoLinea], Cell(kSubterranea));
  df.set_where(underground_44kV, kFactor44, reference::parametro(kFactor44));

  const Cell& factor_conductores = reference::parametro("factor_conductores");
  validar_lineas(df, kINVA, factor_conductores);

  df.set(kNT, unit_level(df[kUnidadConstructiva], LevelFold::None));
  const Mask line_level_unit = eq(df[kUnidadConstructiva], Cell(kN4L93));
  df.set_where(line_level_unit, kNT, df[kNTLinea]);

  df.set(kValorReconocido, line_value(df, factor_conductores));
  return get_BRAFO_val(df, kHojaLineas, state.BRA0_base_year);
}

}  // namespace brae::valuation
