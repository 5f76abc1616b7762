// The valuation run val_inv_BRAE: the eleven sheets in their fixed order, the
// two basic sheets passed through as read, every UC sheet with rows of the
// three inventory types valued by its rule, the others left out.
//
// A run takes the reference workbooks once, at its start, and owns everything
// else it builds; the input workbook and the reference workbooks are never
// changed. Nothing is caught here: any failure ends the run.
#include <ostream>
#include <string>

#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "valuation/column_names.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using SheetRule = Table (*)(const Table&, RunState&);

struct Dispatch {
  std::string_view sheet;
  SheetRule rule;
};

constexpr Dispatch kRules[] = {
    {kHojaTransformadores, value_transformadores},
    {kHojaCompensaciones, value_compensaciones},
    {kHojaUCSE, value_UC_SE},
    {kHojaLineas, value_lineas},
    {kHojaEqLinea, value_eq_linea},
    {kHojaEquiposSE, value_equipos_SE},
    {kHojaCC, value_CC},
    {kHojaTrafosN1, value_trafos_N1},
    {kHojaRedesN1, value_redes_N1},
};

SheetRule rule_of(std::string_view sheet) {
  for (const Dispatch& entry : kRules) {
    if (entry.sheet == sheet) return entry.rule;
  }
  throw Error("la hoja \"" + std::string(sheet) + "\" no tiene regla de valoración");
}

void say(std::ostream& out, const std::string& line) {
  out << line << std::endl;
}

// The rows that are valued: "Tipo Inventario" exactly "BRAFO", "INVTR" or "INVA".
Mask rows_to_value(const Table& sheet) {
  return isin(sheet[kTipoInventario], {Cell(kBRAFO), Cell(kINVTR), Cell(kINVA)});
}

}  // namespace

Workbook val_inv_BRAE(const Workbook& dfs, const ReferenceInputs& inputs,
                      const reference::Catalogues& catalogues, std::ostream& out) {
  say(out, "Inicia ejecución de módulo 1 -->");
  static const Workbook kNoWorkbook;
  const Workbook& bra0 = inputs.bra0 ? *inputs.bra0 : kNoWorkbook;
  const Workbook& listas = inputs.listas ? *inputs.listas : kNoWorkbook;
  RunState state{bra0, listas, catalogues, base_year_of(bra0), std::nullopt, std::nullopt, out};

  Workbook dfs_final(dfs.file_name());
  for (const std::string& sheet : reference::format_inv()) {
    say(out, "Hoja a procesar -----> " + sheet);
    const Table& table = dfs.sheet(sheet);
    if (sheet == kHojaBasicaSE) {
      dfs_final.add(sheet, table);
      continue;
    }
    if (sheet == kHojaBasicaLineas) {
      state.ln_fr7 = build_line_table(table);
      dfs_final.add(sheet, table);
      continue;
    }
    const Mask valued = rows_to_value(table);
    const std::size_t count = valued.count();
    if (count == 0) continue;
    const SheetRule rule = rule_of(sheet);
    if (count == table.rows()) {  // every row is valued: no filtered copy needed
      dfs_final.add(sheet, rule(table, state));
      continue;
    }
    Table rows = table.filter(valued);
    rows.set_name(sheet);
    dfs_final.add(sheet, rule(rows, state));
  }
  say(out, "Se han procesado todas las hojas del archivo. Guardando...");
  return dfs_final;
}

}  // namespace brae::valuation
