// The folders the program reads and writes, settled once at start. In a source
// tree everything stays in the tree: app/, uploads/ beside it and the scratch
// folder there too. Installed (app/ under <prefix>/share/valorador), app/ is
// read-only and shared, so what the program writes goes to the user's data
// folder ($XDG_DATA_HOME/valorador, else ~/.local/share/valorador), and the UC
// catalogues come from the user's configuration folder
// ($XDG_CONFIG_HOME/valorador/catalogos, else ~/.config/valorador/catalogos)
// once the user has put catalogue files there, else the shipped sample files.
// Nothing is created here: the upload folder is made by the first setup.
#pragma once

#include <filesystem>
#include <string>

#include "shell/app_paths.hpp"

namespace brae::shell {

//! The variables that place a user's folders; empty when unset.
struct UserEnvironment {
  std::string home;
  std::string xdg_data_home;
  std::string xdg_config_home;

  //! This process's HOME (else the home folder of its user), XDG_DATA_HOME, XDG_CONFIG_HOME.
  static UserEnvironment current();
};

struct ProgramFolders {
  //! Templates, static files and the shipped sample catalogues.
  std::filesystem::path app;
  //! The program's own folder for what it writes: it holds the upload folder and
  //! the scratch folder, and nothing of the user's.
  std::filesystem::path data;
  //! The folder the two UC catalogue files are read from.
  std::filesystem::path catalogues;
};

//! The shipped sample catalogues' folder inside app/.
inline constexpr const char* kShippedCatalogueFolderName = "aux_files";
//! Name of the user's catalogue folder inside <config home>/valorador.
inline constexpr const char* kUserCatalogueFolderName = "catalogos";

//! The folders for an app/ found at `app` in `environment`. An Error when the
//! program runs installed and the environment gives no home folder.
ProgramFolders program_folders(const AppLocation& app, const UserEnvironment& environment);

//! The folders of this process (locate_app and UserEnvironment::current).
ProgramFolders program_folders();

}  // namespace brae::shell
