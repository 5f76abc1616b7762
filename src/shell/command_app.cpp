// valorador with no command: the watcher, or, in the process it starts, the
// server. Options: --no-browser (do not open the browser) and --port N (serve
// another port), both for tests and headless use. Also the program's usage,
// which is this command's usage too.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "shell/browser.hpp"
#include "shell/commands.hpp"
#include "shell/config.hpp"
#include "shell/serving.hpp"
#include "shell/watcher.hpp"

namespace brae::shell {
namespace {

constexpr int kHighestPort = 65535;

int serve_in_this_process(const ServeOptions& options) {
  // The server ends with its watcher, however the watcher ends.
  const pid_t watcher = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != watcher) return kFailureStatus;
  return serve(options, std::cout);
}

}  // namespace

std::string program_usage() {
  return "Uso: valorador [--no-browser] [--port N]\n"
         "       Inicia la aplicación local en " +
         page_address(kDefaultPort) +
         " y abre el navegador.\n"
         "     valorador leer ARCHIVO [--hojas H1,H2] [--json]\n"
         "       Muestra cómo lee la herramienta un libro xlsx.\n"
         "     valorador valorar --bra0 F --listas F --inventario F --salida F [--catalogos DIR]\n"
         "                       [--informe F.json]\n"
         "       Módulo 1: valora un inventario BRAE ajustado.\n"
         "     valorador resumir --inventario F --salida F [--informe F.json]\n"
         "       Módulo 2: resume un inventario valorado y revisado.\n"
         "     valorador ejemplo --salida DIR [--filas N] [--semilla S]\n"
         "       Escribe un operador sintético de ejemplo (BRA0, Listas e inventario).\n"
         "     valorador --help | --version\n"
         "   Cada orden admite --help.\n";
}

int run_app(int argc, char** argv) {
  const Args args(argv + 1, argv + argc);
  int status = kSuccessStatus;
  const int frame = run_command(args, program_usage(), "Error: ", [&](std::vector<std::string>&) {
    const CommandLine line(args, {.value_options = {"--port"}, .flags = {"--no-browser"}});
    ServeOptions options;
    options.open_browser = !line.flag("--no-browser");
    options.port =
        static_cast<int>(line.whole_number("--port", 1, kHighestPort).value_or(kDefaultPort));
    status = is_serving_process() ? serve_in_this_process(options) : run_watcher(argv);
  });
  return frame == kSuccessStatus ? status : frame;
}

}  // namespace brae::shell
