// valorador with no command: the watcher, or, in the process it starts, the
// server. Options: --no-browser (do not open the browser) and --port N (serve
// another port), both for tests and headless use.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <string>

#include "shell/commands.hpp"
#include "shell/config.hpp"
#include "shell/serving.hpp"
#include "shell/watcher.hpp"

namespace brae::cli {
namespace {

constexpr int kHighestPort = 65535;

bool parse_port(const std::string& text, int& port) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && port > 0 &&
         port <= kHighestPort;
}

}  // namespace

int run_app(int argc, char** argv) {
  shell::ServeOptions options;
  options.port = shell::kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-browser") {
      options.open_browser = false;
    } else if (option == "--port" && i + 1 < argc && parse_port(argv[i + 1], options.port)) {
      ++i;
    } else {
      std::cerr << "Opción no válida: " << option
                << "\nUso: valorador [--no-browser] [--port N]  (N entre 1 y 65535)\n";
      return 2;
    }
  }
  if (shell::is_serving_process()) {
    // The server ends with its watcher, however the watcher ends.
    const pid_t watcher = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != watcher) return 1;
    return shell::serve(options, std::cout);
  }
  return shell::run_watcher(argv);
}

}  // namespace brae::cli
