// valorador: the local application (no command) and its batch commands.
#include <cstring>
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

constexpr const char* kUsage =
    "Uso: valorador [--no-browser] [--port N]\n"
    "       Inicia la aplicación local en http://127.0.0.1:5000/ y abre el navegador.\n"
    "     valorador leer ARCHIVO [--hojas H1,H2] [--json]\n"
    "       Muestra cómo lee la herramienta un libro xlsx.\n"
    "     valorador valorar --bra0 F --listas F --inventario F --salida F [--catalogos DIR]\n"
    "       Módulo 1: valora un inventario BRAE ajustado.\n"
    "     valorador resumir --inventario F --salida F\n"
    "       Módulo 2: resume un inventario valorado y revisado.\n"
    "     valorador ejemplo --salida DIR [--filas N] [--semilla S]\n"
    "       Escribe un operador sintético de ejemplo (BRA0, Listas e inventario).\n"
    "     valorador --help | --version\n";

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
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") return brae::cli::run_version(BRAE_VERSION);
  const brae::cli::Args rest(argv + (argc > 1 ? 2 : 1), argv + argc);
  if (command == "leer") return without_scratch_left(brae::cli::run_leer(rest));
  if (command == "valorar") return without_scratch_left(brae::cli::run_valorar(rest));
  if (command == "resumir") return without_scratch_left(brae::cli::run_resumir(rest));
  if (command == "ejemplo") return without_scratch_left(brae::cli::run_ejemplo(rest));
  if (!command.empty() && command.rfind("--", 0) != 0) {
    std::cerr << "Orden desconocida: " << command << "\n" << kUsage;
    return 2;
  }
  return brae::cli::run_app(argc, argv);
}
