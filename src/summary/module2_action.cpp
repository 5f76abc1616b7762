// The computation of the module-2 action: the reviewed valued inventory, read
// from the upload in memory while its digest is taken, summed and written as
// the summary workbook. The housekeeping around it (upload folder, cache
// directories) and the download are the caller's, so the command line runs the
// same code without touching the upload folder. It also returns the totals and
// the reconciliation of the run's report.
#include "summary/reconciliation.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "table/steps_at_once.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::summary {

ReadValuedUpload read_valued_upload(std::string_view upload, const std::string& file_name) {
  ReadValuedUpload read;
  read.file = reference::identify_bytes_while(file_name, upload, [&] {
    // Every sheet the file has: a UC sheet it lacks is taken as empty by the run.
    xlsx::ReadOptions sheets;
    sheets.memory_limit = xlsx::kMaxValuedWorkbookBytes;
    read.sheets = inventory_sheets(xlsx::read_workbook_bytes(upload, file_name, sheets));
  });
  return read;
}

SummarizedUpload summarize_read_upload(ReadValuedUpload upload, std::ostream& out) {
  Reconciler reconciler;
  const Summary summary = sum_inv_val(upload.sheets, out, &reconciler);
  SummarizedUpload result;
  // The inventory's sheets are of no more use once summed: their memory goes
  // back while the summary is written, not after.
  steps_at_once({[&] { const Workbook released = std::move(upload.sheets); },
                 [&] {
                   const Workbook workbook = summary_workbook(summary);
                   result.bytes = xlsx::write_workbook(
                       workbook, summary_workbook_options(workbook, upload.file));
                   result.totals = summary_totals(workbook);
                 }});
  result.reconciliation = reconciler.result(summary);
  return result;
}

SummarizedUpload summarize_upload(std::string upload, const std::string& file_name,
                                  std::ostream& out) {
  ReadValuedUpload read = read_valued_upload(upload, file_name);
  // The bytes are of no use once the sheets are read: their memory goes back
  // before the summing.
  std::string().swap(upload);
  return summarize_read_upload(std::move(read), out);
}

}  // namespace brae::summary
