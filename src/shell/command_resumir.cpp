// `valorador resumir --inventario F --salida F`: module 2 from the command line.
// The same computation as the web action (summarize_upload, with its progress
// lines on standard output); the summary is written to F only once complete,
// through a temporary file beside it, so a failed run leaves no output file.
// Unlike the web action it does not empty the upload folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "shell/commands.hpp"
#include "shell/failure_reason.hpp"
#include "summary/summary.hpp"
#include "table/error.hpp"

namespace brae::cli {

namespace {

constexpr const char* kResumirUsage = "Uso: valorador resumir --inventario F --salida F\n";
constexpr int kUsageStatus = 2;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("no se puede abrir el archivo \"" + path.string() + "\".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw Error("no se puede leer el archivo \"" + path.string() + "\".");
  return std::move(bytes).str();
}

//! Writes the bytes to a temporary file beside `path` and renames it into place.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path partial = path;
  partial += ".parcial-" + std::to_string(::getpid());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      throw Error("no se puede escribir el archivo \"" + path.string() + "\".");
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw Error("no se puede escribir el archivo \"" + path.string() + "\": " + error.message());
  }
}

}  // namespace

int run_resumir(const Args& args) {
  std::string inventory;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--inventario" && has_value) {
      inventory = args[++i];
    } else if (args[i] == "--salida" && has_value) {
      output = args[++i];
    } else {
      std::cerr << "Argumento no reconocido: " << args[i] << "\n" << kResumirUsage;
      return kUsageStatus;
    }
  }
  if (inventory.empty() || output.empty()) {
    std::cerr << kResumirUsage;
    return kUsageStatus;
  }

  const std::filesystem::path inventory_path(inventory);
  const std::string file_name = inventory_path.filename().string();
  try {
    const std::string upload = read_file(inventory_path);
    const std::string summary = summary::summarize_upload(upload, file_name, std::cout);
    write_file(output, summary);
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "Error al generar el archivo: " << shell::failure_reason(error, {file_name})
              << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace brae::cli
