// The sheets a summary reads from a reviewed valued inventory.
//
// Module 1 leaves out of its valued workbook every UC sheet without rows to
// value, so a valued inventory may lack any of the nine UC sheets; the summary
// takes a missing one as a sheet without rows (and says so as it reaches it).
// The two basic sheets are always written by module 1, so a workbook without
// them is not one, and a workbook with none of the eleven sheets is some other
// file altogether: both are refused before the run starts.
#include <algorithm>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "summary/steps.hpp"
#include "table/error.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

std::string file_label(const Workbook& workbook) {
  return workbook.file_name().empty() ? std::string("el libro")
                                      : "el archivo \"" + workbook.file_name() + "\"";
}

}  // namespace

Workbook inventory_sheets(Workbook file) {
  Workbook sheets(file.file_name());
  for (const std::string& sheet : reference::format_inv()) {
    if (file.has(sheet)) sheets.add(sheet, std::move(file.sheet(sheet)));
  }
  return sheets;
}

void check_valued_inventory(const Workbook& dfs) {
  const auto& eleven = reference::format_inv();
  const bool has_any =
      std::any_of(eleven.begin(), eleven.end(), [&](const std::string& s) { return dfs.has(s); });
  if (!has_any) {
    throw Error(file_label(dfs) +
                " no es un inventario valorado: no tiene ninguna de las hojas \"" + eleven.front() +
                "\" a \"" + eleven.back() + "\".");
  }
  for (const char* basic : {kHojaBasicaSE, kHojaBasicaLineas}) {
    if (!dfs.has(basic)) {
      throw Error(file_label(dfs) + " no tiene la hoja \"" + basic +
                  "\", que todo inventario valorado lleva.");
    }
  }
}

}  // namespace brae::summary
