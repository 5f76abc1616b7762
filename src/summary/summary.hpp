// Module 2: the summary of a reviewed valued inventory by inventory type, level,
// category and year.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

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

//! Sums the eleven sheets of `dfs` (changed in place by the year substitutions),
//! printing the progress lines to `out`.
Summary sum_inv_val(Workbook& dfs, std::ostream& out);

//! The twelve sheets "INVA_N1" .. "BRAFO_N4", "Categoria" first.
Workbook summary_workbook(const Summary& summary);

//! The writer's options for the summary workbook made from the valued workbook
//! `valued`: laid out for reading, values with thousands separators and two
//! decimals, the input named in the description.
xlsx::WriteOptions summary_workbook_options(const Workbook& workbook,
                                            const reference::InputFile& valued);

//! The module-2 computation of the action: reads the eleven sheets of the upload
//! and returns the summary as xlsx bytes (housekeeping is the caller's).
std::string summarize_upload(std::string_view upload, const std::string& file_name,
                             std::ostream& out);

}  // namespace brae::summary
