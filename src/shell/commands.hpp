// The program's commands. With no command, valorador is the local application;
// the others serve batches, scripted checks and users who want to see how the
// tool reads a workbook. Each returns the process exit status, in the frame of
// command_line.hpp: 0 done, 1 failed, 2 a command line that cannot run.
#pragma once

#include <string>

#include "shell/command_line.hpp"

namespace brae::shell {

//! The usage of the whole program, every command with its options.
std::string program_usage();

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

}  // namespace brae::shell
