// The summary workbook: the twelve summary tables as the sheets "INVA_N1" ..
// "INVA_N4", "INVTR_N1" .. "INVTR_N4", "BRAFO_N1" .. "BRAFO_N4", in that order,
// each with "Categoria" as its first column (the writer leaves row labels out).
#include "summary/steps.hpp"
#include "summary/summary.hpp"

namespace brae::summary {

Workbook summary_workbook(const Summary& summary) {
  Workbook workbook;
  const std::array<const Family*, kInventoryTypes.size()> families = {
      &summary.df_sum_INVA, &summary.df_sum_INVTR, &summary.df_sum_BRAFO};
  for (std::size_t type = 0; type < families.size(); ++type) {
    for (std::size_t level = 0; level < kSummaryLevels.size(); ++level) {
      workbook.add(
          std::string(kInventoryTypes[type]) + "_N" + std::to_string(kSummaryLevels[level]),
          (*families[type])[level]);
    }
  }
  return workbook;
}

}  // namespace brae::summary
