// `valorador ejemplo --salida DIR [--filas N] [--semilla S]`: writes a synthetic
// operator (BRA0, Listas and an adjusted inventory) into DIR, for trying the
// tool before having one's own files and for the benchmarks.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "reference/catalogues.hpp"
#include "sample/operator.hpp"
#include "sample/operator_plan.hpp"
#include "shell/commands.hpp"
#include "shell/failure_reason.hpp"
#include "shell/program_folders.hpp"
#include "table/error.hpp"

namespace brae::cli {

namespace {

constexpr int kUsageError = 2;

constexpr const char* kEjemploUsage =
    "Uso: valorador ejemplo --salida DIR [--filas N] [--semilla S]\n"
    "  --salida DIR   carpeta donde se escriben BRA0.xlsx, Listas.xlsx y\n"
    "                 ORDEMO_inventario_BRAE.xlsx (se crea si no existe)\n"
    "  --filas N      filas de una hoja UC típica (por omisión 40); las hojas de\n"
    "                 distribución llevan N y 2N\n"
    "  --semilla S    semilla del generador (por omisión 1): la misma semilla da\n"
    "                 los mismos archivos\n";

std::optional<std::uint64_t> whole_number(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

int run_ejemplo(const Args& args) {
  std::optional<std::string> folder;
  sample::SampleOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kEjemploUsage;
      return 0;
    }
    const bool takes_value = arg == "--salida" || arg == "--filas" || arg == "--semilla";
    if (!takes_value) {
      std::cerr << "Opción desconocida: " << arg << "\n" << kEjemploUsage;
      return kUsageError;
    }
    if (i + 1 == args.size()) {
      std::cerr << "Falta el valor de " << arg << "\n" << kEjemploUsage;
      return kUsageError;
    }
    const std::string& value = args[++i];
    if (arg == "--salida") {
      folder = value;
      continue;
    }
    const std::optional<std::uint64_t> number = whole_number(value);
    if (!number || (arg == "--filas" && *number > sample::kMaxRows)) {
      std::cerr << "Valor no válido para " << arg << ": " << value << " (se espera un número entero"
                << (arg == "--filas" ? " de 0 a " + std::to_string(sample::kMaxRows) : "") << ")\n";
      return kUsageError;
    }
    if (arg == "--filas") options.rows = static_cast<std::size_t>(*number);
    if (arg == "--semilla") options.seed = *number;
  }
  if (!folder || folder->empty()) {
    std::cerr << "Falta --salida DIR\n" << kEjemploUsage;
    return kUsageError;
  }
  try {
    const reference::Catalogues catalogues =
        reference::load_catalogues(shell::program_folders().catalogues);
    sample::write_sample_operator(*folder, options, catalogues, std::cout);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << shell::failure_reason(error, {*folder}) << "\n";
    return 1;
  }
}

}  // namespace brae::cli
