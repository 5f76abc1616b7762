// sum_inv_val: the run of module 2 over the eleven sheets of a reviewed valued
// inventory, in their fixed order.
//
// Every sheet first has its entry years settled (base-inventory assets dated by
// the year they leave operation, 2018 counted as 2019); the basic sheets end
// there. A UC sheet is then reshaped when its rule asks for it (transformers,
// substation units, control centres) and its rows are added, type by type and
// level by level, into the twelve summary tables. The substation levels found
// on "formato6_UC_SE" are carried to "formato10_CC", which comes later.
//
// Only the columns the summary reads are copied out of each sheet, so the
// run's memory stays a fraction of the workbook's.
#include <optional>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "summary/reconciliation.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

void print(std::ostream& out, const std::string& line) {
  out << line << std::endl;
}

//! A base-inventory asset is counted in the year it leaves operation.
void date_brafo_by_exit_year(Table& sheet) {
  if (!sheet.has(kAnoSalida)) return;
  sheet.require({kTipoInventario});
  const Mask brafo = eq(sheet[kTipoInventario], Cell(kBRAFO));
  const Column exit_year = sheet[kAnoSalida];
  sheet.set_where(brafo, kAnoEntrada, exit_year);
}

//! 2018 has no summary column: it is counted in 2019.
void shift_2018_to_2019(Table& sheet) {
  if (!sheet.has(kAnoEntrada)) return;
  const Mask shifted = eq(sheet[kAnoEntrada], Cell::integer(kShiftedYear));
  sheet.set_where(shifted, kAnoEntrada, Cell::integer(kShiftedToYear));
}

//! The columns of `sheet` that the summary and the sheet's reshaping read, and
//! the asset identifier that names a row in errors; infinite values read back.
Table summed_columns(const Table& sheet) {
  static const std::vector<std::string> read = {kTipoInventario,
                                                kNT,
                                                kCategoria,
                                                kAnoEntrada,
                                                kValorReconocido,
                                                kNT_UC,
                                                kNivelAlta,
                                                kNivelBaja1,
                                                kNivelBaja2,
                                                kFactorSecundarioVerif,
                                                kFactorTerciarioVerif,
                                                kIUAAjustado};
  std::vector<std::string> present;
  for (const std::string& column : read) {
    if (sheet.has(column)) present.push_back(column);
  }
  Table narrow = sheet.select(present);
  narrow.set_name(sheet.name());
  read_back_infinite_values(narrow);
  return narrow;
}

Family family_of_zeros(const char* type) {
  Family family;
  for (std::size_t level = 0; level < family.size(); ++level) {
    family[level] = summary_table(std::string(type) + "_N" + std::to_string(kSummaryLevels[level]));
  }
  return family;
}

Family& family_of(Summary& summary, std::size_t type) {
  switch (type) {
    case 0:
      return summary.df_sum_INVA;
    case 1:
      return summary.df_sum_INVTR;
    default:
      return summary.df_sum_BRAFO;
  }
}

//! Column that names, on each row, the summary table the row goes to.
constexpr const char* kTableSlot = "Tabla del resumen";

//! Adds the rows of each type and level into its summary table, type by type
//! and level by level. One group sum by table, category and year serves all
//! twelve: its groups of one table are that table's sums by category and year.
//! `fates` are those of `rows`.
void add_by_type_and_level(Summary& summary, Table rows, const std::vector<RowFate>& fates) {
  const Mask summed = summed_of(fates);
  refuse_texts(rows, summed, kValorReconocido);
  rows = rows.filter(summed);
  rows.set(kTableSlot, table_slots(rows));
  const Table sums = group_sum(rows, {kTableSlot, kCategoria, kAnoEntrada}, kValorReconocido);
  const Column& slots = sums.column(0);
  std::size_t first = 0;
  while (first < sums.rows()) {
    const std::int64_t slot = slots[first].as_int();
    std::size_t end = first;
    Table selection(rows.name(), {kCategoria, kAnoEntrada, kValorReconocido});
    for (; end < sums.rows() && slots[end].as_int() == slot; ++end) {
      selection.add_row({sums.column(1)[end], sums.column(2)[end], sums.column(3)[end]});
    }
    const auto type = static_cast<std::size_t>(slot) / kSummaryLevels.size();
    const auto level = static_cast<std::size_t>(slot) % kSummaryLevels.size();
    add_to_summary(family_of(summary, type)[level], selection);
    first = end;
  }
}

//! One sheet of the run: its years settled, then its rows summed; `substation`
//! carries the substation levels to the control-centre sheet.
void sum_sheet(const std::string& name, Table& sheet, Summary& summary,
               std::optional<SubstationLevels>& substation, std::ostream& out,
               Reconciler* reconciler) {
  date_brafo_by_exit_year(sheet);
  shift_2018_to_2019(sheet);
  if (name == kHojaBasicaSE || name == kHojaBasicaLineas) return;
  // An empty sheet adds nothing (and leaves the substation levels unset).
  if (sheet.rows() == 0) return;

  if (name != kHojaCC) sheet.require({kTipoInventario, kNT});
  Table rows = summed_columns(sheet);
  if (reconciler) reconciler->before_reshape(name, rows, sheet.has(kAnoSalida));
  if (name == kHojaTransformadores) {
    rows = split_three_winding_transformers(std::move(rows));
  } else if (name == kHojaUCSE) {
    substation = substation_levels(rows);
    rows = reassign_transformer_units(std::move(rows));
  } else if (name == kHojaCC) {
    rows = spread_control_centres(rows, substation);
  }
  if (rows.rows() == 0) {
    if (reconciler) reconciler->added(rows, {});
    return;
  }

  if (!sheet.has(kValorReconocido) || !sheet.has(kCategoria)) {
    print(out, "Advertencia: " + name +
                   " no tiene las columnas mínimas necesarias para agregar al resumen.");
    if (reconciler) reconciler->not_added(rows);
    return;
  }
  sheet.require({kAnoEntrada});
  const std::vector<RowFate> fates = row_fates(rows);
  if (reconciler) reconciler->added(rows, fates);
  add_by_type_and_level(summary, std::move(rows), fates);
}

}  // namespace

Summary sum_inv_val(Workbook& dfs, std::ostream& out, Reconciler* reconciler) {
  check_valued_inventory(dfs);
  print(out, "Inicia ejecución de módulo 2 -->");
  Summary summary{family_of_zeros(kInventoryTypes[0]), family_of_zeros(kInventoryTypes[1]),
                  family_of_zeros(kInventoryTypes[2])};
  std::optional<SubstationLevels> substation;

  for (const std::string& name : reference::format_inv()) {
    print(out, "Hoja a procesar -----> " + name);
    if (!dfs.has(name)) {
      print(out, "Advertencia: el archivo no tiene la hoja " + name + "; se toma como vacía.");
      continue;
    }
    try {
      sum_sheet(name, dfs.sheet(name), summary, substation, out, reconciler);
    } catch (const PlacedError& error) {
      // The steps name the sheet, column and row; the workbook is placed here.
      if (dfs.file_name().empty()) throw;
      throw error.in_workbook("", dfs.file_name());
    } catch (const Error& error) {
      if (dfs.file_name().empty()) throw;
      throw Error(ErrorPlace().workbook("", dfs.file_name()).sheet(name).where() + ": " +
                  error.what());
    }
  }

  print(out, "Se han procesado todas las hojas del archivo. Guardando...");
  return summary;
}

}  // namespace brae::summary
