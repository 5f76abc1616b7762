// Module 2: the summary of a reviewed valued inventory by inventory type, level,
// category and year.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reference/input_file.hpp"
#include "table/workbook.hpp"
#include "xlsx/writer.hpp"

namespace brae::summary {

//! The four summary tables of one inventory type, levels N1..N4.
using Family = std::array<Table, 4>;

struct Summary {
  Family df_sum_INVA;
  Family df_sum_INVTR;
  Family df_sum_BRAFO;
};

class Reconciler;

//! Sums the eleven sheets of `dfs` (changed in place by the year substitutions),
//! printing the progress lines to `out`; each summed sheet is also handed to
//! `reconciler` when one is given.
Summary sum_inv_val(Workbook& dfs, std::ostream& out, Reconciler* reconciler = nullptr);

//! The twelve sheets "INVA_N1" .. "BRAFO_N4", "Categoria" first.
Workbook summary_workbook(const Summary& summary);

//! The writer's options for the summary workbook made from the valued workbook
//! `valued`: laid out for reading, values with thousands separators and two
//! decimals, the input named in the description.
xlsx::WriteOptions summary_workbook_options(const Workbook& workbook,
                                            const reference::InputFile& valued);

//! Value of the valued file that reached no summary table, for one reason.
struct LeftOutValue {
  std::string reason;
  double value = 0;
  std::int64_t rows = 0;
};

struct TypeReconciliation {
  std::string type;  //!< "INVA", "INVTR", "BRAFO", or "otros" for rows of other types
  double valued = 0;
  double summarized = 0;
  std::vector<LeftOutValue> left_out;
};

//! The totals of a summary: per type the value at levels N1..N4 (all a
//! table holds, the columns added for years outside the year map included), per sheet the value of
//! each year column over all its categories, and the sheets written with their rows.
struct SummaryTotals {
  std::vector<std::pair<std::string, std::array<double, 4>>> levels;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> sheet_years;
  std::vector<std::pair<std::string, std::int64_t>> sheets;
};

//! The totals of the summary workbook (the twelve sheets of summary_workbook).
SummaryTotals summary_totals(const Workbook& workbook);

//! What the module-2 computation returns: the summary as xlsx bytes, its
//! totals and its reconciliation with the valued file.
struct SummarizedUpload {
  std::string bytes;
  SummaryTotals totals;
  std::vector<TypeReconciliation> reconciliation;
};

//! A valued inventory read for module 2: the identity of its bytes and the
//! sheets of the eleven it has.
struct ReadValuedUpload {
  reference::InputFile file;
  Workbook sheets;
};

//! Reads the sheets of the eleven that the upload has, its digest taken
//! meanwhile. A failure to take the digest is raised before one of the reading.
ReadValuedUpload read_valued_upload(std::string_view upload, const std::string& file_name);

//! The module-2 computation on an upload already read: returns the summary.
SummarizedUpload summarize_read_upload(ReadValuedUpload upload, std::ostream& out);

//! The module-2 computation of the action: read_valued_upload, then
//! summarize_read_upload (housekeeping is the caller's). The bytes are let go
//! once the sheets are read.
SummarizedUpload summarize_upload(std::string upload, const std::string& file_name,
                                  std::ostream& out);

}  // namespace brae::summary
