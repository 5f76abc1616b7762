/*
 * Finds the deployment folder by trying four candidates in a fixed order and taking the first that
 * holds the app. The first three derive from the running executable's path, the last is set at
 * compile time. Nothing is cached, so each call searches the disk again.
 */
#include "shell/app_paths.hpp"

#include <unistd.h>

#include <array>
#include <system_error>

#include "table/error.hpp"

#ifndef BRAE_SOURCE_APP_DIR
#define BRAE_SOURCE_APP_DIR ""
#endif

namespace brae::shell {
namespace fs = std::filesystem;

namespace {

fs::path executable_folder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

// The page needs templates/ and static/, the commands only aux_files/: either
// marks the deployment folder.
bool holds_app(const fs::path& candidate) {
  std::error_code ec;
  // An empty candidate, such as the default BRAE_SOURCE_APP_DIR, would otherwise be tested as
  // templates/ in the working directory.
  return !candidate.empty() && (fs::is_directory(candidate / "templates", ec) ||
                                fs::is_directory(candidate / "aux_files", ec));
}

}  // namespace

AppLocation locate_app() {
  const fs::path exe = executable_folder();
  const fs::path installed = exe.parent_path() / "share" / "valorador" / "app";
  const std::array<fs::path, 4> candidates = {exe / "app", exe.parent_path() / "app", installed,
                                              fs::path(BRAE_SOURCE_APP_DIR)};
  for (const fs::path& candidate : candidates) {
    // The comparison uses the path as built, before links are resolved.
    if (holds_app(candidate)) return {fs::weakly_canonical(candidate), candidate == installed};
  }
  throw Error(
      "No se encuentra la carpeta 'app' del programa (plantillas, archivos estáticos y "
      "catálogos UC) junto al ejecutable ni en " BRAE_SOURCE_APP_DIR);
}

fs::path app_folder() {
  return locate_app().folder;
}

}  // namespace brae::shell
