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

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "valuation/checks.hpp"
#include "valuation/line_identifiers.hpp"
#include "valuation/sheet_frame.hpp"
#include "valuation/sheet_rules.hpp"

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

// Refused before the rows are reordered, so the message names the row as read.
// A BRAFO row's own line is replaced by the cross-reference, so only the INVA
// and INVTR rows are read here.
void refuse_unreadable_lines(const Table& rows) {
  four_digit_IUL(rows.select({kIUL}).filter(ne(rows[kTipoInventario], Cell(kBRAFO))),
                 RowNames::WorksheetRows);
}

// Set before the cross-reference, so the inventory rows it copies from carry it.
void factor44_of_one(Table& rows) {
  rows.set(kFactor44, Cell(1));
}

// Each unit gains the operating voltage and the level of its line.
void join_line_table(Table& df, RunState& state) {
  df.set(kIUL, four_digit_IUL(df, RowNames::Assets));
  if (!state.ln_fr7) {
    throw Error("la tabla de líneas de la hoja \"" + std::string(kHojaBasicaLineas) +
                "\" no se ha construido");
  }
  df = left_join(df, line_table_by_four_digit_IUL(*state.ln_fr7), {kIUL},
                 {.name = "el cruce con la tabla de líneas",
                  .left_workbook = {"", state.inventory_file},
                  .right_workbook = {"", state.inventory_file}});
  df.set_name(kHojaLineas);
  df.rename({{kNivel, kNTLinea}});
}

// Underground units of 44 kV lines take the factor "Factor44" of the
// parameters, whatever their inventory type.
void underground_44kV_factor(Table& df) {
  const Mask underground_44kV =
      eq(df[kTensionOperacion], Cell(kUndergroundVoltage)) & eq(df[kTipoLinea], Cell(kSubterranea));
  df.set_where(underground_44kV, kFactor44, reference::parametro(kFactor44));
}

// The factor is computed for every row of the sheet, whatever its own type.
Table& validar_lineas_INVA(Table& df) {
  return validar_lineas(df, kINVA, reference::parametro("factor_conductores"));
}

// "N4L93" takes the level of its line; a conductor unit's value is scaled by
// its number of conductors over the regulatory conductor factor.
void line_level_and_conductors(Table& df, RunState&) {
  df.set_where(eq(df[kUnidadConstructiva], Cell(kN4L93)), kNT, df[kNTLinea]);
  df.require_numbers(kNumeroConductores);
  const Cell& factor_conductores = reference::parametro("factor_conductores");
  const Column conductor = df[kValorReconocido] * (df[kNumeroConductores] / factor_conductores);
  df.set_where(eq(df[kEsConductor], Cell(1)), kValorReconocido, conductor);
}

}  // namespace

Table build_line_table(const Table& basic_lines) {
  Table sheet = basic_lines;
  sheet.set_name(kHojaBasicaLineas);
  const std::vector<std::string> line_columns =
      reference::columns_of_sheet(reference::inventory_schema(), kHojaBasicaLineas);
  sheet.require(line_columns);
  // Identifiers are read as line numbers only when the line rule joins the
  // table: a row dropped here never has to be one. The table keeps the rows'
  // labels as read, so that error still names the sheet's row.
  const Table with_voltage = sheet.filter(not_empty(sheet[kTensionOperacion]));
  return deduplicate(with_voltage, {kIUL}, Keep::First).select(line_columns);
}

Table value_lineas(const Table& rows, RunState& state) {
  static const SheetRule rule = {
      .sheet = kHojaLineas,
      .catalogue_sheet = kHojaLineas,
      .cleaned = {kValorInstalado, kRPP, kFraccionCosto, kCantidad, kTensionOperacion,
                  kActivoReconocidoVerificador},
      .check = validar_lineas_INVA,
      .level = LevelFold::None,
      // "ActivoReconocidoVerificador" × "Factor44" × ("Fracción costo" / 100) × (1 −
      // "RPP") × "ValorInstalado" × "Cantidad"; no use percentage enters a line's value.
      .value = {.share = {.recognition = kActivoReconocidoVerificador,
                          .factor = kFactor44,
                          .cost_fraction = true},
                .cost = kValorInstalado,
                .quantity = kCantidad},
      .steps = {.rows_as_read = refuse_unreadable_lines,
                .rows_as_read_at_join = true,
                .before_cross_reference = factor44_of_one,
                .after_join = join_line_table,
                .before_check = underground_44kV_factor,
                .after_value = line_level_and_conductors}};
  return value_sheet(rows, state, rule);
}

}  // namespace brae::valuation
