// valorador: the local application (no command) and its batch commands.
#include <exception>
#include <iostream>
#include <string>

#include "shell/commands.hpp"
#include "shell/housekeeping.hpp"
#include "shell/program_folders.hpp"

#ifndef BRAE_VERSION
#define BRAE_VERSION "0.0.0"
#endif

namespace {

// A command leaves no scratch directory behind once it is empty (one still in
// use by another process stays).
int without_scratch_left(int status) {
  try {
    brae::shell::remove_scratch_folder_if_empty(brae::shell::program_folders().data);
  } catch (const std::exception&) {
    // No data folder can be settled: there is none to tidy.
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h" || command == "ayuda") {
    std::cout << brae::shell::program_usage();
    return brae::shell::kSuccessStatus;
  }
  if (command == "--version") return brae::shell::run_version(BRAE_VERSION);
  const brae::shell::Args rest(argv + (argc > 1 ? 2 : 1), argv + argc);
  if (command == "leer") return without_scratch_left(brae::shell::run_leer(rest));
  if (command == "valorar") return without_scratch_left(brae::shell::run_valorar(rest));
  if (command == "resumir") return without_scratch_left(brae::shell::run_resumir(rest));
  if (command == "ejemplo") return without_scratch_left(brae::shell::run_ejemplo(rest));
  if (!command.empty() && command.rfind("--", 0) != 0) {
    std::cerr << "Orden desconocida: " << command << "\n" << brae::shell::program_usage();
    return brae::shell::kUsageStatus;
  }
  return brae::shell::run_app(argc, argv);
}
