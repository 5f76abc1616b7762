// The closing report of the module commands.
#include "shell/command_report.hpp"

#include <iostream>

#include "xlsx/temporary_file.hpp"

namespace brae::shell {

std::optional<NamedFile> report_output(const CommandLine& line) {
  const auto path = line.value("--informe");
  if (!path) return std::nullopt;
  return NamedFile{"--informe", *path};
}

void check_report_output(const std::optional<NamedFile>& report_file, const NamedFile& output,
                         const std::vector<NamedFile>& inputs) {
  if (!report_file) return;
  check_output(*report_file, inputs);
  check_distinct_outputs(output, *report_file);
}

void finish_command_report(RunReport& report, RunFacts facts,
                           const std::optional<NamedFile>& report_file) {
  complete_report(report, std::move(facts));
  if (report_file) xlsx::write_file_atomically(report_file->path, report_json(report) + "\n");
  std::cout << report_text(report) << std::flush;
}

}  // namespace brae::shell
