// `valorador resumir --inventario F --salida F`: module 2 from the command line.
// The files are checked first (as for `valorar`); then the web action's own
// computation, its sheets read from the file mapped in place (mapped_input.hpp)
// and the mapping let go before the summing, with its progress lines on
// standard output; the summary reaches F only once complete,
// so a failed run leaves no output file. Unlike the web action it does not
// empty the upload folder. A run ends with its report (the file written, its
// sheets, the totals, the reconciliation and the time), also as JSON with
// --informe.
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "shell/command_files.hpp"
#include "shell/command_report.hpp"
#include "shell/commands.hpp"
#include "shell/console_tee.hpp"
#include "shell/mapped_input.hpp"
#include "shell/module_report.hpp"
#include "shell/page.hpp"
#include "summary/summary.hpp"
#include "xlsx/temporary_file.hpp"

namespace brae::shell {
namespace {

constexpr const char* kResumirUsage =
    "Uso: valorador resumir --inventario F --salida F [--informe F.json]\n"
    "  --inventario F  inventario valorado y revisado\n"
    "  --salida F      libro resumen que se escribe (un archivo nuevo o que se sustituye;\n"
    "                  nunca la entrada)\n"
    "  --informe F     escribe también el informe de la ejecución en JSON (líneas de la\n"
    "                  consola, advertencias, totales y conciliación con el archivo\n"
    "                  valorado; nunca la entrada ni la salida)\n"
    "Al terminar muestra el archivo escrito, sus hojas y filas, los totales por tipo y\n"
    "nivel, la conciliación con el archivo valorado y el tiempo empleado.\n";

void resumir(const CommandLine& line, std::vector<std::string>& files) {
  line.require({"--inventario", "--salida"});
  const NamedFile inventory{"--inventario", line.required("--inventario")};
  const NamedFile output{"--salida", line.required("--salida")};
  const std::optional<NamedFile> report_file = report_output(line);
  files = {inventory.path.filename().string()};
  check_inputs({inventory});
  check_output(output, {inventory});
  check_report_output(report_file, output, {inventory});
  const RunClock clock;
  ConsoleTee console(std::cout);
  const std::string name = inventory.path.filename().string();
  std::optional<MappedInput> input(std::in_place, inventory, kModuleErrorPrefix);
  summary::ReadValuedUpload read = summary::read_valued_upload(input->bytes(), name);
  input.reset();  // its pages go back before the summing
  summary::SummarizedUpload summary = summary::summarize_read_upload(std::move(read), console);
  xlsx::write_file_atomically(output.path, summary.bytes);
  RunReport report = summary_report(summary);
  finish_command_report(report,
                        {2, inventory.path.filename().string(), clock.start, console.take_lines(),
                         output.path.string(), clock.seconds()},
                        report_file);
}

}  // namespace

int run_resumir(const Args& args) {
  return run_command(args, kResumirUsage, kModuleErrorPrefix, [&](std::vector<std::string>& files) {
    resumir(CommandLine(args, {.value_options = {"--inventario", "--salida", "--informe"}}), files);
  });
}

}  // namespace brae::shell
