// `valorador resumir --inventario F --salida F`: module 2 from the command line.
// The files are checked first (as for `valorar`); then the web action's own
// computation, summarize_upload, with its progress lines on standard output;
// the summary reaches F only once complete, so a failed run leaves no output
// file. Unlike the web action it does not empty the upload folder.
#include <iostream>
#include <string>

#include "shell/command_files.hpp"
#include "shell/commands.hpp"
#include "shell/page.hpp"
#include "summary/summary.hpp"
#include "xlsx/temporary_file.hpp"

namespace brae::shell {
namespace {

constexpr const char* kResumirUsage =
    "Uso: valorador resumir --inventario F --salida F\n"
    "  --inventario F  inventario valorado y revisado\n"
    "  --salida F      libro resumen que se escribe (un archivo nuevo o que se sustituye;\n"
    "                  nunca la entrada)\n";

void resumir(const CommandLine& line, std::vector<std::string>& files) {
  line.require({"--inventario", "--salida"});
  const NamedFile inventory{"--inventario", line.required("--inventario")};
  const NamedFile output{"--salida", line.required("--salida")};
  files = {inventory.path.filename().string()};
  check_inputs({inventory});
  check_output(output, {inventory});
  const std::string upload = read_whole_file(inventory);
  const std::string summary =
      summary::summarize_upload(upload, inventory.path.filename().string(), std::cout);
  xlsx::write_file_atomically(output.path, summary);
}

}  // namespace

int run_resumir(const Args& args) {
  return run_command(args, kResumirUsage, kModuleErrorPrefix, [&](std::vector<std::string>& files) {
    resumir(CommandLine(args, {.value_options = {"--inventario", "--salida"}}), files);
  });
}

}  // namespace brae::shell
