// The computation of the module-2 action: the reviewed valued inventory, read
// from the upload in memory, summed and written as the summary workbook. The
// housekeeping around it (upload folder, cache directories) and the download
// are the caller's, so the command line runs the same code without touching
// the upload folder. It also returns the totals and the reconciliation of the
// run's report.
#include "summary/reconciliation.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::summary {

SummarizedUpload summarize_upload(std::string_view upload, const std::string& file_name,
                                  std::ostream& out) {
  // Every sheet the file has: a UC sheet it lacks is taken as empty by the run.
  xlsx::ReadOptions read;
  read.memory_limit = xlsx::kMaxValuedWorkbookBytes;
  Workbook dfs = inventory_sheets(xlsx::read_workbook_bytes(upload, file_name, read));
  Reconciler reconciler;
  const Summary summary = sum_inv_val(dfs, out, &reconciler);
  const Workbook workbook = summary_workbook(summary);
  SummarizedUpload result;
  result.bytes = xlsx::write_workbook(
      workbook, summary_workbook_options(workbook, reference::identify_bytes(file_name, upload)));
  result.totals = summary_totals(workbook);
  result.reconciliation = reconciler.result(summary);
  return result;
}

}  // namespace brae::summary
