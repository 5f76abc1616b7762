// Where the program finds its deployment folder app/ (templates, static files,
// UC catalogues): beside the executable or in its parent (build/valorador of a
// source tree), else under the install prefix's share/valorador (an installed
// or unpacked package, wherever its root lies), else the source tree the
// program was built from.
#pragma once

#include <filesystem>

namespace brae::shell {

struct AppLocation {
  std::filesystem::path folder;
  //! Found as <prefix>/share/valorador/app beside <prefix>/bin: the program runs
  //! installed, so what it writes goes to the user's own folders.
  bool installed = false;
};

//! The folder app/ and how it was found; an Error when no candidate holds one.
AppLocation locate_app();
//! The folder app/; an Error when none of the candidates holds one.
std::filesystem::path app_folder();

}  // namespace brae::shell
