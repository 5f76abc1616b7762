// The totals of a summary workbook that the run's report shows: per inventory
// type the value of each level's table, per sheet the value of each year
// column over all its categories, and the sheets with their rows.
#include "reference/names.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"

namespace brae::summary {

using namespace reference::names;

SummaryTotals summary_totals(const Workbook& workbook) {
  SummaryTotals totals;
  for (const char* type : kInventoryTypes) {
    std::array<double, 4> levels{};
    for (std::size_t level = 0; level < kSummaryLevels.size(); ++level) {
      const std::string sheet = std::string(type) + "_N" + std::to_string(kSummaryLevels[level]);
      if (workbook.has(sheet))
        levels[level] = static_cast<double>(table_total(workbook.sheet(sheet)));
    }
    totals.levels.emplace_back(type, levels);
  }
  for (const std::string& sheet : workbook.sheet_names()) {
    const Table& table = workbook.sheet(sheet);
    totals.sheets.emplace_back(sheet, static_cast<std::int64_t>(table.rows()));
    std::vector<std::pair<std::string, double>> years;
    for (std::size_t column = 0; column < table.width(); ++column) {
      if (table.columns()[column] == kCategoria) continue;
      long double total = 0;
      for (const Cell& cell : table.column(column)) {
        if (cell.is_number()) total += cell.as_double();
      }
      years.emplace_back(table.columns()[column], static_cast<double>(total));
    }
    totals.sheet_years.emplace_back(sheet, std::move(years));
  }
  return totals;
}

}  // namespace brae::summary
