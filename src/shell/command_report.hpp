// The report that `valorar` and `resumir` end with: printed on standard
// output and, with --informe F, written as JSON to F, checked as the other
// outputs are (never an input nor the command's other output) and written
// whole or not at all.
#pragma once

#include <optional>
#include <vector>

#include "shell/command_files.hpp"
#include "shell/command_line.hpp"
#include "shell/module_report.hpp"

namespace brae::shell {

//! The --informe file of the command line, if given.
std::optional<NamedFile> report_output(const CommandLine& line);
//! An Error unless the report file can be written without replacing an input
//! or the command's output.
void check_report_output(const std::optional<NamedFile>& report_file, const NamedFile& output,
                         const std::vector<NamedFile>& inputs);
//! Completes the report, prints it and writes its JSON to the report file.
void finish_command_report(RunReport& report, RunFacts facts,
                           const std::optional<NamedFile>& report_file);

}  // namespace brae::shell
