// The run's report put together: the totals the module computations return,
// and what the caller knows (file, time, version, console lines, the file
// written, elapsed time). The page and the commands complete it alike.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "shell/run_report.hpp"
#include "summary/summary.hpp"
#include "valuation/run_totals.hpp"

namespace brae::shell {

//! A report holding the totals of a valuation (module 1).
RunReport valuation_report(const valuation::RunTotals& totals);
//! A report holding the totals and the reconciliation of a summary (module 2).
RunReport summary_report(const summary::SummarizedUpload& summary);

//! What the caller of a module run adds to the report.
struct RunFacts {
  int module = 1;
  std::string file;
  std::chrono::system_clock::time_point start;
  std::vector<std::string> lines;
  std::string output_file;
  double seconds = 0;
};
void complete_report(RunReport& report, RunFacts facts);

//! Measures a run from its start, in wall-clock time and in the steady clock.
struct RunClock {
  std::chrono::system_clock::time_point start = std::chrono::system_clock::now();
  std::chrono::steady_clock::time_point steady_start = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - steady_start).count();
  }
};

}  // namespace brae::shell
