// Where the program finds its deployment folder app/ (templates, static files,
// UC catalogues): beside the executable or in its parent (build/valorador of a
// source tree), else under the install prefix's share/valorador, else the
// source tree the program was built from.
#pragma once

#include <filesystem>

namespace brae {

//! The folder app/; an Error when none of the candidates holds one.
std::filesystem::path app_folder();
//! The folder that holds app/ (where "uploads" lives).
std::filesystem::path app_parent_folder();

}  // namespace brae
