// The columns a valuation's inputs must not carry; see added_columns.hpp.
//
// The inventory's columns are compared with the schema's list of the columns
// the joins add. The transformer list also brings the further columns of the
// Listas "f4_UC_trafos": one that the substation sheet has when the list is
// joined (a column it must carry, or one the valuation gives it first) is the
// Listas sheet's fault; one the sheet carries beyond what it must is the
// inventory's.
#include "valuation/added_columns.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "valuation/rows_to_value.hpp"

namespace brae::valuation {

using namespace reference::names;
using reference::Reader;

namespace {

//! A column a sheet carries and a join adds, and the join that adds it.
struct Clash {
  std::string column;
  std::string join;
};

struct SheetClashes {
  std::string sheet;
  std::vector<Clash> clashes;
};

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += quoted(names[i]);
  }
  return text;
}

// A sheet the run skips (no rows of the three types, or no types to tell) is
// never joined.
bool has_rows_to_value(const Table& sheet) {
  return first_row_to_value(sheet).has_value();
}

std::string join_of(Reader reader) {
  switch (reader) {
    case Reader::Catalogue:
      return "el catálogo de UC";
    case Reader::LineTable:
      return "la tabla de líneas de la hoja " + quoted(kHojaBasicaLineas);
    case Reader::TransformerList:
      return "la lista de transformadores";
    case Reader::ControlHouses:
      return "las casas de control";
    case Reader::CommonModules:
      return "los módulos comunes";
    default:
      return "la valoración";
  }
}

//! The columns of the Listas "f4_UC_trafos" that the transformer list does
//! not read and carries along.
std::vector<std::string> listed_further_columns(const Table& listed) {
  const std::vector<std::string> read =
      reference::columns_of_sheet(reference::listas_schema(), kListasTransformers);
  std::vector<std::string> further;
  for (const std::string& column : listed.columns()) {
    if (!contains(read, column)) further.push_back(column);
  }
  return further;
}

//! The columns the substation sheet has, or is given by the valuation, by the
//! time the transformer list is joined, and those joined in after it.
std::vector<std::string> substation_columns_at_the_list(const Table& sheet) {
  std::vector<std::string> columns;
  for (const std::string& column :
       reference::columns_of_sheet(reference::inventory_schema(), kHojaUCSE)) {
    if (sheet.has(column)) columns.push_back(column);
  }
  const std::vector<std::string>& catalogue = reference::catalogue_columns(kHojaUCSE);
  columns.insert(columns.end(), catalogue.begin(), catalogue.end());
  const std::vector<std::string>& framed = reference::inventory_framed_columns();
  columns.insert(columns.end(), framed.begin(), framed.end());
  for (const reference::ExpectedColumn& added : reference::inventory_join_columns()) {
    if (contains(added.sheets, kHojaUCSE)) columns.push_back(added.column);
  }
  return columns;
}

std::vector<Clash> inventory_clashes(const std::string& name, const Table& sheet,
                                     const std::vector<std::string>& listed_further) {
  std::vector<Clash> clashes;
  const std::vector<std::string> at_the_list =
      name == kHojaUCSE ? substation_columns_at_the_list(sheet) : std::vector<std::string>{};
  for (const std::string& column : sheet.columns()) {
    for (const reference::ExpectedColumn& added : reference::inventory_join_columns()) {
      if (added.column == column && contains(added.sheets, name)) {
        clashes.push_back({column, join_of(added.reader)});
        break;
      }
    }
    if (name == kHojaUCSE && contains(listed_further, column) && !contains(at_the_list, column)) {
      clashes.push_back({column, "la lista de transformadores, que la trae de la hoja " +
                                     quoted(kListasTransformers) + " del libro Listas"});
    }
  }
  return clashes;
}

std::string inventory_message(const std::vector<SheetClashes>& sheets, const std::string& file) {
  ErrorPlace workbook;
  workbook.workbook("", file);
  if (sheets.size() == 1 && sheets.front().clashes.size() == 1) {
    const Clash& clash = sheets.front().clashes.front();
    return "el inventario ya tiene la columna " + quoted(clash.column) + " en " +
           ErrorPlace(workbook).sheet(sheets.front().sheet).sheet_text() +
           ": la columna la añade la valoración (" + clash.join + "); quítela del inventario";
  }
  std::string text =
      "el inventario ya tiene columnas que añade la valoración, en " + workbook.workbook_text();
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    text += s == 0 ? ": " : "; ";
    text += "hoja " + quoted(sheets[s].sheet);
    const std::vector<Clash>& clashes = sheets[s].clashes;
    text += clashes.size() == 1 ? ", columna " : ", columnas ";
    for (std::size_t c = 0; c < clashes.size(); ++c) {
      if (c > 0) text += c + 1 == clashes.size() ? " y " : ", ";
      text += quoted(clashes[c].column) + " (" + clashes[c].join + ")";
    }
  }
  return text + ". Cada columna la añade la valoración; quítela del inventario";
}

std::string listas_message(const std::vector<std::string>& columns, const Workbook& listas) {
  const bool one = columns.size() == 1;
  return ErrorPlace()
             .workbook("Listas", listas.file_name())
             .sheet(kListasTransformers)
             .sheet_text() +
         (one ? " tiene la columna " : " tiene las columnas ") + quoted_list(columns) +
         ", que también tiene la hoja " + quoted(kHojaUCSE) +
         " al valorarse: las columnas de esa hoja de Listas pasan con la lista de "
         "transformadores a las bahías y celdas de transformadores, donde se confundirían; " +
         (one ? "quítela" : "quítelas") + " de la hoja " + quoted(kListasTransformers);
}

}  // namespace

Table columns_and_a_row_to_value(const Table& sheet) {
  const std::optional<std::size_t> row = first_row_to_value(sheet);
  return row ? sheet.take({*row}) : sheet.take({});
}

void refuse_columns_the_joins_add(const Workbook& dfs, const Workbook& listas) {
  const bool substations_valued = dfs.has(kHojaUCSE) && has_rows_to_value(dfs.sheet(kHojaUCSE));
  const bool listed = substations_valued && listas.has(kListasTransformers);
  const std::vector<std::string> listed_further =
      listed ? listed_further_columns(listas.sheet(kListasTransformers))
             : std::vector<std::string>{};

  std::vector<SheetClashes> sheets;
  for (const std::string& name : reference::format_inv()) {
    if (name == kHojaBasicaSE || name == kHojaBasicaLineas || !dfs.has(name)) continue;
    const Table& sheet = dfs.sheet(name);
    if (!has_rows_to_value(sheet)) continue;
    std::vector<Clash> clashes = inventory_clashes(name, sheet, listed_further);
    if (!clashes.empty()) sheets.push_back({name, std::move(clashes)});
  }

  std::vector<std::string> listas_clashes;
  if (listed) {
    const std::vector<std::string> at_the_list =
        substation_columns_at_the_list(dfs.sheet(kHojaUCSE));
    for (const std::string& column : listed_further) {
      if (contains(at_the_list, column)) listas_clashes.push_back(column);
    }
  }

  if (sheets.empty() && listas_clashes.empty()) return;
  std::string message;
  if (!sheets.empty()) message = inventory_message(sheets, dfs.file_name());
  if (!listas_clashes.empty()) {
    const std::string listas_part = listas_message(listas_clashes, listas);
    message = message.empty() ? listas_part : message + ". Además, " + listas_part;
  }
  throw Error(message);
}

}  // namespace brae::valuation
