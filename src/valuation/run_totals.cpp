// Totals of a valued workbook. The basic sheets pass through unvalued; every
// other sheet is a valued UC sheet, whose rows are all of the three types and
// whose "ValorReconocido" is summed type by type, in row order, over the cells
// that hold a number.
#include "valuation/run_totals.hpp"

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

RunTotals run_totals(const Workbook& valued) {
  RunTotals totals;
  for (std::size_t s = 0; s < valued.size(); ++s)
    add_totals(totals, valued.sheet_names()[s], valued.at(s));
  return totals;
}

void add_totals(RunTotals& totals, const std::string& name, const Table& sheet) {
  totals.sheets.emplace_back(name, static_cast<std::int64_t>(sheet.rows()));
  if (name == kHojaBasicaSE || name == kHojaBasicaLineas) return;
  SheetValueTotals sheet_totals{name, static_cast<std::int64_t>(sheet.rows())};
  if (sheet.has(kValorReconocido) && sheet.has(kTipoInventario)) {
    const Column& types = sheet[kTipoInventario];
    const Column& values = sheet[kValorReconocido];
    const Cell inva(kINVA), invtr(kINVTR), brafo(kBRAFO);
    for (std::size_t row = 0; row < sheet.rows(); ++row) {
      if (!values[row].is_number()) continue;
      const double value = values[row].as_double();
      if (equal(types[row], inva)) {
        sheet_totals.INVA += value;
      } else if (equal(types[row], invtr)) {
        sheet_totals.INVTR += value;
      } else if (equal(types[row], brafo)) {
        sheet_totals.BRAFO += value;
      }
    }
  }
  totals.valued_sheets.push_back(std::move(sheet_totals));
}

}  // namespace brae::valuation
