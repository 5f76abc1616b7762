// The run's report from the module results and the caller's facts.
#include "shell/module_report.hpp"

namespace brae::shell {

RunReport valuation_report(const valuation::RunTotals& totals) {
  RunReport report;
  report.module = 1;
  for (const valuation::SheetValueTotals& sheet : totals.valued_sheets)
    report.sheet_totals.push_back({sheet.sheet, sheet.rows, sheet.INVA, sheet.INVTR, sheet.BRAFO});
  report.output_sheets = totals.sheets;
  return report;
}

RunReport summary_report(const summary::SummarizedUpload& summary) {
  RunReport report;
  report.module = 2;
  for (const auto& [type, levels] : summary.totals.levels)
    report.level_totals.push_back({type, levels[0], levels[1], levels[2], levels[3]});
  for (const summary::TypeReconciliation& type : summary.reconciliation) {
    Reconciliation account{type.type, type.valued, type.summarized, {}};
    for (const summary::LeftOutValue& part : type.left_out)
      account.left_out.push_back({part.reason, part.value, part.rows});
    report.reconciliation.push_back(std::move(account));
  }
  for (const auto& [sheet, years] : summary.totals.sheet_years)
    report.sheet_year_totals.push_back({sheet, years});
  report.output_sheets = summary.totals.sheets;
  return report;
}

void complete_report(RunReport& report, RunFacts facts) {
  report.module = facts.module;
  report.file = std::move(facts.file);
  report.time = iso_local_time(facts.start);
  report.version = program_version();
  set_lines(report, std::move(facts.lines));
  report.output_file = std::move(facts.output_file);
  report.seconds = facts.seconds;
}

}  // namespace brae::shell
