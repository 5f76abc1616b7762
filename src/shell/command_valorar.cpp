// Placeholder until this command is built.
#include <iostream>

#include "shell/commands.hpp"

namespace brae::cli {

int run_valorar(const Args&) {
  std::cerr << "Error: esta orden aún no está disponible.\n";
  return 1;
}

}  // namespace brae::cli
