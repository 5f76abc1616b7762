// How the program tells the user which UC catalogues it uses: at start-up, in
// the output of `valorar` and in `--version`. The sample catalogues always carry
// the notice that they are not for a filing.
#pragma once

#include <ostream>
#include <string>

#include "reference/catalogue_identity.hpp"

namespace brae::shell {

//! "Catálogos UC: <folder>", followed for the sample by
//! " (catálogos de muestra: no sirven para una declaración)".
std::string catalogues_in_use_line(const reference::CatalogueIdentity& identity);

//! That line, then each file's path with its SHA-256, one line each.
void print_catalogue_identity(std::ostream& out, const reference::CatalogueIdentity& identity);

}  // namespace brae::shell
