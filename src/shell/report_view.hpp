// The report of a module run as the page shows it: under the module's form
// once its download has arrived (a fragment the page's script inserts), or on
// a page of its own for a browser without scripting. Warnings as a list with
// their count, the totals as tables, and for the summary the reconciliation
// with the valued file and a bar chart of each summary sheet's total per year.
#pragma once

#include <filesystem>
#include <string>

#include "shell/run_report.hpp"

namespace brae::shell {

//! The report as an HTML fragment (template "run_report.html").
std::string render_report_fragment(const std::filesystem::path& template_folder,
                                   const RunReport& report);
//! The same report on a page of its own.
std::string render_report_page(const std::filesystem::path& template_folder,
                               const RunReport& report);

}  // namespace brae::shell
