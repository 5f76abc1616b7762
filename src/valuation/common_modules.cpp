// Common modules: unit counts, bays in operation of the base inventory and
// values.
//
// Invariant: no function here adds, removes or reorders rows; the join of
// count_common_module_units is against a table unique on its keys, and the bays
// in operation are written back onto the very rows they were joined for.
#include "valuation/common_modules.hpp"

#include <string>
#include <vector>

#include "reference/names.hpp"
#include "table/column_join.hpp"
#include "table/error.hpp"
#include "valuation/listas_sheets.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/unit_counts.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr const char* kBaysInOperation = "Num_Bahias_BRA0";

const std::vector<std::string> kCountKeys = {kTipoInventario, kNT, kIUS, kAnoEntrada};
// Kinds of "TipoBahiaCeldaMC" and the count column each gives, in the order of
// the counted columns.
const KindCounts kModuleCounts = {
    {kBahiaMC, kNumBahiasMC},
    {kBahiaReducida, kNumBahiasReducidas},
    {kCeldaMC, kNumCeldasMC},
};
// The order of the counts on a sheet with no unit to count.
const std::vector<std::string> kUncountedOrder = {kNumBahiasMC, kNumCeldasMC, kNumBahiasReducidas};

Mask investment_types(const Table& df, std::initializer_list<Cell> types) {
  return isin(df[kTipoInversion], types);
}

Mask unit_type(const Table& df, const char* type) {
  return eq(df[kTipoUC], Cell(type));
}

// Bays in operation per ("IUS", "NT_UC") of the Listas sheet, "IUS" in
// four-digit form.
Table bays_in_operation(const Workbook& listas) {
  const Table& sheet = listas_sheet(listas, kListasBaysInOperation);
  refuse_listas_texts(listas, kListasBaysInOperation, sheet, kNumBahias,
                      "no es un número de bahías");
  const Column& bays = sheet[kNumBahias];
  Table pairs(kListasBaysInOperation);
  pairs.set(kIUS, listas_four_digit_IUS(listas, kListasBaysInOperation, sheet));
  pairs.set(kNT_UC, sheet[kNT_UC]);
  pairs.set(kBaysInOperation, bays);
  Table per_pair = group_sum(pairs, {kIUS, kNT_UC}, kBaysInOperation);
  if (!per_pair.has(kBaysInOperation)) {
    per_pair = Table(kListasBaysInOperation, {kIUS, kNT_UC, kBaysInOperation});
  }
  return per_pair;
}

Column zero_when_empty(const Column& values) {
  Column result = values;
  for (Cell& cell : result) {
    if (cell.empty()) cell = Cell(0);
  }
  return result;
}

}  // namespace

Table count_common_module_units(Table df) {
  const Mask counted = not_empty(df[kTipoBahiaCeldaMC]) &
                       investment_types(df, {Cell(kInversionII), Cell(kInversionIV)});
  if (!counted.any()) {
    for (const std::string& column : kUncountedOrder)
      df.set(column, Cell(0));
    return df;
  }

  join_columns(df, units_by_kind(df, counted, kCountKeys, kTipoBahiaCeldaMC, kModuleCounts),
               kCountKeys, {.name = "el recuento de unidades de los módulos comunes"});
  zero_missing_counts(df, kModuleCounts);
  return df;
}

void clear_counts_of_other_units(Table& df) {
  // An empty "TipoUC" is another unit too.
  const Mask other_units = ne(df[kTipoUC], Cell(kModuloComun)) &
                           investment_types(df, {Cell(kInversionII), Cell(kInversionIV)});
  for (const auto& [kind, column] : kModuleCounts)
    df.set_where(other_units, column, Cell(0));
}

void add_bays_in_operation(Table& df, const Workbook& listas, std::string_view inventory_file) {
  const Table per_pair = bays_in_operation(listas);
  const Mask modules = unit_type(df, kModuloComun) & eq(df[kActivoReconocidoVerificador], Cell(1)) &
                       investment_types(df, {Cell(kInversionI), Cell(kInversionIII)}) &
                       lt(df[kFraccionCosto], Cell(kPercent));
  const std::vector<std::size_t> rows = rows_where(modules);
  if (rows.empty()) return;

  const Table joined =
      left_join(df.take(rows).select({kIUS, kNT_UC, kNumBahiasMC}), per_pair, {kIUS, kNT_UC},
                listas_join("el cruce con las bahías en operación", listas, inventory_file));
  const Column total =
      zero_when_empty(joined[kNumBahiasMC]) + zero_when_empty(joined[kBaysInOperation]);
  Column bays = df[kNumBahiasMC];
  for (std::size_t i = 0; i < rows.size(); ++i)
    bays[rows[i]] = total[i];
  df.set(kNumBahiasMC, std::move(bays));
}

// The modules are valued apart from the other units, which keep their value:
// a table of their rows and of the columns the value reads.
void value_common_modules(Table& df) {
  const Mask module_rows =
      isin(df[kTipoUC], {Cell(kModuloComun), Cell(kMCReducida), Cell(kMCInterior)});
  std::vector<std::string> columns = columns_read(kValueWithUse);
  columns.insert(columns.end(), {kTipoUC, kSTRConstruccion, kNumBahiasMC, kNumBahiasReducidas,
                                 kNumCeldasMC, kValorReconocido});
  Table modules = df.filter_columns(module_rows, columns);
  const Column base = recognised_value(modules, kValueWithUse);
  const Mask underground = eq(modules[kSTRConstruccion], Cell(kSTR_S));
  modules.set_where(unit_type(modules, kModuloComun) & !underground, kValorReconocido,
                    base * modules[kNumBahiasMC]);
  modules.set_where(unit_type(modules, kMCReducida) & !underground, kValorReconocido,
                    base * modules[kNumBahiasReducidas]);
  modules.set_where(unit_type(modules, kMCInterior) & underground, kValorReconocido,
                    base * as_number(gt(modules[kNumCeldasMC], Cell(0))));
  df.set_at(rows_where(module_rows), kValorReconocido, modules[kValorReconocido]);
}

Table common_modules(Table df, const Workbook& listas, std::string_view inventory_file) {
  df = count_common_module_units(std::move(df));
  clear_counts_of_other_units(df);
  add_bays_in_operation(df, listas, inventory_file);
  value_common_modules(df);
  return df;
}

}  // namespace brae::valuation
