// Settling the program's folders. XDG variables count only when they hold an
// absolute path, as the XDG base directory rules say; otherwise the folders
// fall back to ~/.local/share and ~/.config.
#include "shell/program_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "reference/catalogues.hpp"
#include "table/error.hpp"

namespace brae::shell {
namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFolderName = "valorador";

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string home_of_this_user() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir) {
    return {};
  }
  return found->pw_dir;
}

//! `xdg` when it is an absolute path, else `fallback` under the home folder.
fs::path base_folder(const std::string& xdg, const char* xdg_name, const fs::path& fallback,
                     const UserEnvironment& environment) {
  if (!xdg.empty() && fs::path(xdg).is_absolute()) return xdg;
  if (environment.home.empty()) {
    throw Error(std::string("No se sabe cuál es la carpeta personal del usuario: defina HOME o ") +
                xdg_name + " para que el programa sepa dónde guardar sus archivos.");
  }
  return fs::path(environment.home) / fallback;
}

bool holds_a_catalogue(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(folder / reference::kCatalogue14File, ec) ||
         fs::exists(folder / reference::kCatalogue15File, ec);
}

}  // namespace

UserEnvironment UserEnvironment::current() {
  UserEnvironment environment{variable("HOME"), variable("XDG_DATA_HOME"),
                              variable("XDG_CONFIG_HOME")};
  if (environment.home.empty()) environment.home = home_of_this_user();
  return environment;
}

ProgramFolders program_folders(const AppLocation& app, const UserEnvironment& environment) {
  ProgramFolders folders;
  folders.app = app.folder;
  folders.catalogues = app.folder / kShippedCatalogueFolderName;
  if (!app.installed) {
    // A source tree (or a copy of its build) keeps everything in the tree.
    folders.data = app.folder.parent_path();
    return folders;
  }
  folders.data = base_folder(environment.xdg_data_home, "XDG_DATA_HOME",
                             fs::path(".local") / "share", environment) /
                 kProgramFolderName;
  const fs::path user_catalogues =
      base_folder(environment.xdg_config_home, "XDG_CONFIG_HOME", ".config", environment) /
      kProgramFolderName / kUserCatalogueFolderName;
  // One file there is enough to choose the folder: a missing partner is then
  // reported by name rather than silently made up by a sample file.
  if (holds_a_catalogue(user_catalogues)) folders.catalogues = user_catalogues;
  return folders;
}

ProgramFolders program_folders() {
  return program_folders(locate_app(), UserEnvironment::current());
}

}  // namespace brae::shell
