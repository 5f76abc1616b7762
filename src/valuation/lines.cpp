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
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/cross_reference.hpp"
#include "valuation/line_identifiers.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {
namespace {

constexpr const char* kSheet = "formato7_UC_lineas";
constexpr const char* kBasicSheet = "formato3_basicaLineas";
constexpr const char* kUnderground = "Subterranea";
constexpr const char* kLineLevelUnit = "N4L93";
constexpr int kUndergroundVoltage = 44;

// The basic sheet may list one line under identifiers that differ as read but
// share a four-digit form (12 and "0012"); the first of them stands for the
// line, so the join gives at most one row per unit.
Table line_table_by_four_digit_IUL(const Table& ln_fr7) {
  Table lines = ln_fr7;
  lines.set("IUL",
            four_digit_IUL(lines, "La tabla de líneas de la hoja \"formato3_basicaLineas\"", true));
  return deduplicate(lines, {"IUL"}, Keep::First);
}

Column line_value(const Table& df, const Cell& factor_conductores) {
  df.require_numbers("Numero de conductores");
  df.require_numbers("Factor44");
  const Column base = df["ActivoReconocidoVerificador"] * df["Factor44"] *
                      (df["Fracción costo"] / Cell(100)) * (Cell(1) - df["RPP"]) *
                      df["ValorInstalado"] * df["Cantidad"];
  const Column conductor = base * (df["Numero de conductores"] / factor_conductores);
  const Mask is_conductor = eq(df["EsConductor"], Cell(1));
  Column value = base;
  for (std::size_t row = 0; row < value.size(); ++row) {
    if (is_conductor[row]) value[row] = conductor[row];
  }
  return value;
}

}  // namespace

Table build_line_table(const Table& basic_lines) {
  Table sheet = basic_lines;
  sheet.set_name(kBasicSheet);
  sheet.require({"IUL", "Tensión de operación", "Nivel"});
  // Identifiers are read as line numbers only when the line rule joins the
  // table: a row dropped here never has to be one. The table keeps the rows'
  // labels as read, so that error still names the sheet's row.
  const Table with_voltage = sheet.filter(not_empty(sheet["Tensión de operación"]));
  return deduplicate(with_voltage, {"IUL"}, Keep::First)
      .select({"IUL", "Tensión de operación", "Nivel"});
}

Table value_lineas(const Table& rows, RunState& state) {
  if (rows.rows() == 0) return Table(kSheet);
  Table input = rows;
  input.set_name(kSheet);
  // Refused before the rows are reordered, so the message names the row as read.
  // A BRAFO row's own line is replaced by the cross-reference, so only the
  // INVA and INVTR rows are read here.
  four_digit_IUL(input.select({"IUL"}).filter(ne(input["Tipo Inventario"], Cell("BRAFO"))),
                 "La hoja \"formato7_UC_lineas\"", true);
  // Set before the cross-reference, so the inventory rows it copies from carry it.
  input.set("Factor44", Cell(1));

  Table crossed = get_BRAFO_data(input, state.bra0, kSheet);
  Table df = reference::df_cost_inst(state.catalogues, crossed, std::string_view(kSheet));
  df.set_name(kSheet);

  df.set("IUL",
         four_digit_IUL(df, "La hoja \"formato7_UC_lineas\" (tras el cruce con el BRA0)", false));
  if (!state.ln_fr7) {
    throw Error("la tabla de líneas de la hoja \"formato3_basicaLineas\" no se ha construido");
  }
  df = left_join(df, line_table_by_four_digit_IUL(*state.ln_fr7), {"IUL"});
  df.set_name(kSheet);
  df.rename({{"Nivel", "NT_linea"}});

  clean_cols(df,
             {"ValorInstalado", "RPP", "Fracción costo", "Cantidad", "Tensión de operación",
              "ActivoReconocidoVerificador"},
             kSheet, state.out);

  const Mask underground_44kV = eq(df["Tensión de operación"], Cell(kUndergroundVoltage)) &
                                eq(df["TipoLinea"], Cell(kUnderground));
  df.set_where(underground_44kV, "Factor44", reference::parametro("Factor44"));

  const Cell& factor_conductores = reference::parametro("factor_conductores");
  validar_lineas(df, "INVA", factor_conductores);

  df.set("NT", numeric(second_char(df["Unidad Constructiva"])));
  const Mask line_level_unit = eq(df["Unidad Constructiva"], Cell(kLineLevelUnit));
  df.set_where(line_level_unit, "NT", df["NT_linea"]);

  df.set("ValorReconocido", line_value(df, factor_conductores));
  return get_BRAFO_val(df, kSheet, state.BRA0_base_year);
}

}  // namespace brae::valuation
