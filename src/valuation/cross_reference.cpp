// The BRAFO cross-reference of one UC sheet.
//
// A BRAFO row is an asset of the base inventory reported again with the year it
// left operation. Its entry year and the sheet's technical columns come from
// the BRA0 row with the same identifier ("IUA" there, "IUA ajustado" here), or,
// when the BRA0 lacks it, from the INVA/INVTR row of the same sheet that carries
// it. Identifiers are compared in their identifier text (17, 17.0 and the text
// "17" are one identifier). An empty identifier matches nothing: a BRAFO row
// without one is found by neither lookup, and BRA0 or inventory rows without one
// are never found, so no asset is copied once per empty identifier. A repeated
// real identifier yields one row per match, for the reviewer to see.
//
// Invariants: neither the sheet table (unless its caller gives it up) nor the
// BRA0 is changed (the BRA0 is only read, never copied); result rows are the
// inventory rows, then the BRAFO rows found in the BRA0, then the others, each
// group in input order.
#include "valuation/cross_reference.hpp"

#include <array>
#include <string>
#include <vector>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "valuation/cleaning.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

constexpr std::size_t kNoRow = JoinRows::kNone;

// The technical columns a BRAFO row takes, besides "Tipo inversión", from the
// row found; none for the distribution sheets, which are not looked up.
const std::vector<std::string>* bra0_column_set(std::string_view sheet) {
  if (const auto* set = reference::cross_reference_columns(sheet)) return set;
  if (sheet == kHojaTrafosN1 || sheet == kHojaRedesN1) return nullptr;
  throw Error("la hoja \"" + std::string(sheet) + "\" no es una hoja UC del inventario");
}

// Taken from the inventory row (second lookup) only: the line sheet's conductors.
std::vector<std::string> inventory_extra_columns(std::string_view sheet) {
  if (sheet == kHojaLineas) return {kNumeroConductores};
  return {};
}

using RowPairs = JoinRows;

// Matches left keys to the eligible right keys through the table join, which
// counts the pairs before it stores them. Empty keys match nothing: the right
// side is cut to its eligible, non-empty keys first. `left` and `right` are the
// tables the keys come from, named in the error of a result too long.
RowPairs match_rows(const Table& left, const Column& left_keys, const Table& right,
                    const Column& right_keys, const Mask& right_eligible,
                    const JoinOptions& options) {
  std::vector<std::size_t> findable;
  for (std::size_t r = 0; r < right_keys.size(); ++r) {
    if (right_eligible[r] && !right_keys[r].empty()) findable.push_back(r);
  }
  Table probes(left.name());
  probes.set(kIUAAjustado, left_keys);
  Column found_keys;
  found_keys.reserve(findable.size());
  for (std::size_t r : findable)
    found_keys.push_back(right_keys[r]);
  Table candidates(right.name());
  candidates.set(kIUAAjustado, std::move(found_keys));
  RowPairs pairs = join_rows(probes, candidates, {kIUAAjustado}, options);
  for (std::size_t& r : pairs.right) {
    if (r != kNoRow) r = findable[r];
  }
  return pairs;
}

// The matching key of an identifier: its identifier text, or empty for an empty
// cell (which then matches nothing).
Column match_keys(const Column& identifiers) {
  Column keys = identifier_text(identifiers);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (identifiers[i].empty()) keys[i] = Cell();
  }
  return keys;
}

// The right side's cells for each pair, empty where a left row found nothing.
Column gather(const Column& right, const std::vector<std::size_t>& right_rows) {
  Column out(right_rows.size());
  for (std::size_t i = 0; i < right_rows.size(); ++i) {
    if (right_rows[i] != kNoRow) out[i] = right[right_rows[i]];
  }
  return out;
}

Mask matched(const std::vector<std::size_t>& right_rows) {
  Mask m(right_rows.size());
  for (std::size_t i = 0; i < right_rows.size(); ++i)
    m[i] = right_rows[i] != kNoRow;
  return m;
}

Column marker(const Mask& found) {
  Column out(found.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    out[i] = Cell(found[i] ? kOk : kRevisar);
  return out;
}

const Table& bra0_sheet(const Workbook& bra0, std::string_view sheet,
                        const std::vector<std::string>& columns) {
  const ErrorPlace place = ErrorPlace().workbook("BRA0", bra0.file_name()).sheet(sheet);
  if (!bra0.has(sheet)) throw place.missing_sheet();
  const Table& table = bra0.sheet(sheet);
  for (const std::string& column : columns) {
    if (!table.has(column)) throw place.missing_column(column);
  }
  return table;
}

// Distribution sheets: no lookup; a BRAFO row is depreciated from its own entry
// year.
Table distribution_cross_reference(Table inventory, Table brafo) {
  inventory.set(kAnoEntradaBRAFO, Cell());
  brafo.set(kAnoEntradaBRAFO, brafo[kAnoEntrada]);
  inventory.append_rows({&brafo});
  return inventory;
}

// The sheet's INVA and INVTR rows, in order, with room for the BRAFO rows that
// follow them in the result. A sheet the caller gives up is reordered in place
// rather than copied.
Table inventory_rows(const Table& df, Table* given_up, const Mask& inventory,
                     std::size_t brafo_rows) {
  if (given_up == nullptr) return df.filter(inventory);
  Table rows = std::move(*given_up);
  rows.reorder(rows_where(inventory), brafo_rows);
  return rows;
}

// As get_BRAFO_data; when `given_up` is set, it is the table `df` names, which
// is read until its INVA and INVTR rows are taken, then left empty.
Table cross_reference(const Table& df, Table* given_up, const Workbook& bra0_dfs,
                      std::string_view sheet, std::string_view inventory_file) {
  const std::vector<std::string>* set = bra0_column_set(sheet);
  const bool distribution = set == nullptr;
  std::vector<std::string> taken;  // "Tipo inversión" and the sheet's set
  if (!distribution) {
    taken.push_back(kTipoInversion);
    taken.insert(taken.end(), set->begin(), set->end());
  }
  std::vector<std::string> needed = {kTipoInventario, kIUAAjustado, kAnoEntrada};
  needed.insert(needed.end(), taken.begin(), taken.end());
  std::vector<std::string> also_from_inventory = inventory_extra_columns(sheet);
  needed.insert(needed.end(), also_from_inventory.begin(), also_from_inventory.end());
  df.require(needed);

  const std::string name = df.name();
  const Column& tipo = df[kTipoInventario];
  Table brafo = df.filter(eq(tipo, Cell(kBRAFO)));
  Table inventory =
      inventory_rows(df, given_up, isin(tipo, {Cell(kINVA), Cell(kINVTR)}), brafo.rows());
  const Column brafo_keys = match_keys(brafo[kIUAAjustado]);
  const Column inventory_keys = match_keys(inventory[kIUAAjustado]);
  brafo.set(kIUAAjustado, identifier_text(brafo[kIUAAjustado]));
  inventory.set(kIUAAjustado, identifier_text(inventory[kIUAAjustado]));

  if (distribution) {
    Table result = distribution_cross_reference(std::move(inventory), std::move(brafo));
    result.set_name(name);
    result.names_as_text();
    return result;
  }

  std::vector<std::string> bra0_columns = {kIUA, kAnoEntrada, kTipoInventario};
  bra0_columns.insert(bra0_columns.end(), taken.begin(), taken.end());
  const Table& bra0 = bra0_sheet(bra0_dfs, sheet, bra0_columns);
  const Mask bra0_eligible = ne(bra0[kTipoInventario], Cell(kCRIFO));

  const WorkbookName inventory_book{"", std::string(inventory_file)};
  // First lookup: the BRA0's values replace the row's own, found or not.
  JoinOptions with_bra0{.name = "el cruce con el BRA0",
                        .left_workbook = inventory_book,
                        .right_workbook = {"BRA0", bra0_dfs.file_name()}};
  const RowPairs in_bra0 =
      match_rows(brafo, brafo_keys, bra0, match_keys(bra0[kIUA]), bra0_eligible, with_bra0);
  Table first = brafo.take(in_bra0.left);
  for (const std::string& column : taken) {
    first.set(column, gather(bra0[column], in_bra0.right));
  }
  first.set(kAnoEntradaBRAFO, gather(bra0[kAnoEntrada], in_bra0.right));
  const Mask found_in_bra0 = matched(in_bra0.right);
  Table found = first.filter(found_in_bra0);
  Table pending = first.filter(!found_in_bra0);
  Column pending_keys;
  for (std::size_t i = 0; i < in_bra0.left.size(); ++i) {
    if (!found_in_bra0[i]) pending_keys.push_back(brafo_keys[in_bra0.left[i]]);
  }

  // Second lookup, among the sheet's INVA and INVTR rows; the pending row keeps
  // its own type and entry year.
  JoinOptions with_inventory{.name = "el cruce con las filas INVA e INVTR",
                             .left_workbook = inventory_book,
                             .right_workbook = inventory_book};
  const RowPairs in_inventory = match_rows(pending, pending_keys, inventory, inventory_keys,
                                           Mask(inventory.rows(), 1), with_inventory);
  Table second = pending.take(in_inventory.left);
  taken.insert(taken.end(), also_from_inventory.begin(), also_from_inventory.end());
  for (const std::string& column : taken) {
    second.set(column, gather(inventory[column], in_inventory.right));
  }
  second.set(kAnoEntradaBRAFO, gather(inventory[kAnoEntrada], in_inventory.right));

  inventory.set(kAnoEntradaBRAFO, Cell());
  inventory.set(kCruceBRA0, Cell(kNoAplica));
  inventory.set(kCruceBRAE, Cell(kNoAplica));
  found.set(kCruceBRA0, Cell(kOk));
  found.set(kCruceBRAE, Cell(kNoAplica));
  second.set(kCruceBRA0, Cell(kRevisar));
  second.set(kCruceBRAE, marker(matched(in_inventory.right)));

  inventory.append_rows({&found, &second});
  inventory.set_name(name);
  inventory.names_as_text();
  return inventory;
}

}  // namespace

Table get_BRAFO_data(const Table& df, const Workbook& bra0_dfs, std::string_view sheet,
                     std::string_view inventory_file) {
  return cross_reference(df, nullptr, bra0_dfs, sheet, inventory_file);
}

Table get_BRAFO_data(Table&& df, const Workbook& bra0_dfs, std::string_view sheet,
                     std::string_view inventory_file) {
  return cross_reference(df, &df, bra0_dfs, sheet, inventory_file);
}

}  // namespace brae::valuation
