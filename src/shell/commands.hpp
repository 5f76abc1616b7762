// The program's commands. With no command, valorador is the local application;
// the others serve batches, scripted checks and users who want to see how the
// tool reads a workbook. Each returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace brae::cli {

using Args = std::vector<std::string>;

//! The local application: the watcher that starts the serving process (`argv`
//! is passed on unchanged to the serving process it starts).
int run_app(int argc, char** argv);
//! `valorador leer ARCHIVO [--hojas H1,H2] [--json]`
int run_leer(const Args& args);
//! `valorador valorar --bra0 F --listas F --inventario F --salida F [--catalogos DIR]`
int run_valorar(const Args& args);
//! `valorador resumir --inventario F --salida F`
int run_resumir(const Args& args);
//! `valorador ejemplo --salida DIR [--filas N] [--semilla S]`
int run_ejemplo(const Args& args);
//! `valorador --version`: the version and the UC catalogues in use.
int run_version(const std::string& version);

}  // namespace brae::cli
