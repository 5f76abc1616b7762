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

#include "table/error.hpp"
#include "table/whole_number.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/listas_sheets.hpp"

namespace brae::valuation {

namespace {

constexpr const char* kTransformerSheet = "formato4_UC_transformadores";
constexpr const char* kListKey = "UIA Transformador";
// The first table row is row 2 of the sheet: row 1 holds the column names.
constexpr std::size_t kFirstDataRow = 2;

const std::vector<std::pair<std::string, std::string>> kShareRenames = {
    {"FactorSecundario", "FactorSecundarioVerif"},
    {"FactorTerciario", "FactorTerciarioVerif"},
};

std::string listas_error_place(std::string_view column, std::size_t row) {
  return "En el libro Listas, hoja \"" + std::string(kListasTransformers) + "\", columna \"" +
         std::string(column) + "\", fila " + std::to_string(row + kFirstDataRow);
}

// "NT" of a Listas transformer as a whole number: a fraction loses its
// fractional part, a text of digits gives its number.
Cell whole_level(const Cell& nt, std::size_t row) {
  if (const auto whole = whole_part(nt)) return Cell::integer(*whole);
  if (nt.is_text()) {
    std::string_view text = nt.as_text();
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const Cell number = numeric(Cell(text));
    if (is_digit_text(text) && number.is_int()) {
      return Cell::integer(negative ? -number.as_int() : number.as_int());
    }
  }
  const std::string place = listas_error_place("NT", row);
  if (nt.empty()) throw Error(place + ": el nivel del transformador está vacío.");
  throw Error(place + ": el nivel del transformador \"" + plain_text(nt) +
              "\" no es un número entero.");
}

Table listas_rows(const Table& BRA0_tf) {
  if (!BRA0_tf.has("IUA") || !BRA0_tf.has("NT")) {
    throw Error("El libro Listas, hoja \"" + std::string(kListasTransformers) +
                "\", no tiene la columna \"" + (BRA0_tf.has("IUA") ? "NT" : "IUA") + "\".");
  }
  Table list = BRA0_tf;
  list.rename({{"IUA", kListKey}});
  list.rename(kShareRenames);
  const Column& nt = list["NT"];
  Column levels(nt.size());
  for (std::size_t row = 0; row < nt.size(); ++row)
    levels[row] = whole_level(nt[row], row);
  list.set("NT", std::move(levels));
  list.set(kListKey, identifier_text(list[kListKey]));
  return list;
}

Table inventory_rows(const Table& df_tr) {
  Table transformers = df_tr.filter(isin(df_tr["Tipo Inventario"], {Cell("INVTR"), Cell("INVA")}));
  if (transformers.rows() == 0) return transformers;
  for (const char* share : {"FactorSecundario", "FactorTerciario"}) {
    if (!transformers.has(share)) {
      throw Error("La hoja \"" + std::string(kTransformerSheet) + "\" no tiene la columna \"" +
                  share +
                  "\", que se necesita para dar su nivel a las bahías y celdas de "
                  "transformadores de la hoja \"formato6_UC_SE\".");
    }
  }
  transformers.rename({{"IUA ajustado", kListKey}});
  transformers.set(kListKey, identifier_text(transformers[kListKey]));
  Table list = transformers.select({kListKey, "NT", "Nivel alta", "Nivel baja 1", "Nivel baja 2",
                                    "FactorSecundario", "FactorTerciario", "TipoNivel"});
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
