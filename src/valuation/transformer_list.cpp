// The transformer list of the substation rule.
//
// The Listas rows come first and the inventory rows after them, so that
// deduplicating on the identifier while keeping the last row lets an inventory
// transformer replace the base inventory's record of it. The inventory rows
// carry the winding shares the operator reported ("FactorSecundario",
// "FactorTerciario"), not the shares the transformer rule computes.
#include "valuation/transformer_list.hpp"

#include <string>
#include <vector>

#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/listas_sheets.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr const char* kListKey = kUIATransformador;

const std::vector<std::pair<std::string, std::string>> kShareRenames = {
    {kFactorSecundario, kFactorSecundarioVerif},
    {kFactorTerciario, kFactorTerciarioVerif},
};

// The list is given the Listas sheet alone, not its workbook, so errors name
// the workbook by its role.
ErrorPlace listas_sheet_place() {
  return ErrorPlace().workbook("Listas", "").sheet(kListasTransformers);
}

// "NT" of a Listas transformer as a whole number: a fraction loses its
// fractional part, a text of digits gives its number.
Cell whole_level(const Table& listed, std::size_t row) {
  const Cell& nt = listed[kNT][row];
  if (const auto whole = whole_number_of(nt)) return Cell::integer(*whole);
  ErrorPlace place = listas_sheet_place().column(kNT).row(listed, row);
  if (nt.empty()) throw place.error("falta el nivel del transformador");
  throw place.value(nt).error("no es un número entero (el nivel del transformador)");
}

Table listas_rows(const Table& BRA0_tf) {
  for (const char* column : {kIUA, kNT}) {
    if (!BRA0_tf.has(column)) throw listas_sheet_place().missing_column(column);
  }
  Table list = BRA0_tf;
  list.rename({{kIUA, kListKey}});
  list.rename(kShareRenames);
  const Column& nt = list[kNT];
  Column levels(nt.size());
  for (std::size_t row = 0; row < nt.size(); ++row)
    levels[row] = whole_level(list, row);
  list.set(kNT, std::move(levels));
  list.set(kListKey, identifier_text(list[kListKey]));
  return list;
}

Table inventory_rows(const Table& df_tr) {
  Table transformers = df_tr.filter(isin(df_tr[kTipoInventario], {Cell(kINVTR), Cell(kINVA)}));
  if (transformers.rows() == 0) return transformers;
  for (const char* share : {kFactorSecundario, kFactorTerciario}) {
    if (!transformers.has(share)) {
      throw ErrorPlace()
          .sheet(kHojaTransformadores)
          .missing_column(share,
                          "dar su nivel a las bahías y celdas de transformadores de la hoja \"" +
                              std::string(kHojaUCSE) + "\"");
    }
  }
  transformers.rename({{kIUAAjustado, kListKey}});
  transformers.set(kListKey, identifier_text(transformers[kListKey]));
  Table list = transformers.select({kListKey, kNT, kNivelAlta, kNivelBaja1, kNivelBaja2,
                                    kFactorSecundario, kFactorTerciario, kTipoNivel});
  list.rename(kShareRenames);
  return list;
}

Table unique_by_identifier(const Table& stacked) {
  Table list = deduplicate(stacked, {kListKey}, Keep::Last);
  list.relabel();
  return list;
}

}  // namespace

Table BRA0_INVTR_tf_list(const Table& df_tr, const Table& BRA0_tf) {
  const Table from_listas = listas_rows(BRA0_tf);
  const Table from_inventory = inventory_rows(df_tr);
  if (from_inventory.rows() == 0) return unique_by_identifier(from_listas);
  return unique_by_identifier(stack(from_listas, from_inventory));
}

Table BRA0_INVTR_tf_list(const Table& BRA0_tf) {
  return unique_by_identifier(listas_rows(BRA0_tf));
}

}  // namespace brae::valuation
