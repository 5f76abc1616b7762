// `valorador ejemplo --salida DIR [--filas N] [--semilla S]`: writes a synthetic
// operator (BRA0, Listas and an adjusted inventory) into DIR, for trying the
// tool before having one's own files and for the benchmarks.
#include <iostream>
#include <limits>
#include <string>

#include "reference/catalogues.hpp"
#include "sample/operator.hpp"
#include "sample/operator_plan.hpp"
#include "shell/commands.hpp"
#include "shell/program_folders.hpp"

namespace brae::shell {
namespace {

constexpr const char* kEjemploUsage =
    "Uso: valorador ejemplo --salida DIR [--filas N] [--semilla S]\n"
    "  --salida DIR   carpeta donde se escriben BRA0.xlsx, Listas.xlsx y\n"
    "                 ORDEMO_inventario_BRAE.xlsx (se crea si no existe)\n"
    "  --filas N      filas de una hoja UC típica (por omisión 40); las hojas de\n"
    "                 distribución llevan N y 2N\n"
    "  --semilla S    semilla del generador (por omisión 1): la misma semilla da\n"
    "                 los mismos archivos\n";

void ejemplo(const CommandLine& line, std::vector<std::string>& files) {
  const std::string& folder = line.required("--salida");
  files = {folder};
  sample::SampleOptions options;
  if (const auto rows = line.whole_number("--filas", 0, sample::kMaxRows)) {
    options.rows = static_cast<std::size_t>(*rows);
  }
  if (const auto seed =
          line.whole_number("--semilla", 0, std::numeric_limits<std::uint64_t>::max())) {
    options.seed = *seed;
  }
  const reference::Catalogues catalogues = reference::load_catalogues(program_folders().catalogues);
  sample::write_sample_operator(folder, options, catalogues, std::cout);
}

}  // namespace

int run_ejemplo(const Args& args) {
  return run_command(args, kEjemploUsage, "Error: ", [&](std::vector<std::string>& files) {
    ejemplo(CommandLine(args, {.value_options = {"--salida", "--filas", "--semilla"}}), files);
  });
}

}  // namespace brae::shell
