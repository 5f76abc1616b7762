// Where the program reads and writes, by layout and user environment: a source
// tree keeps everything in the tree; an installed program writes to the user's
// data folder and reads the user's catalogues once some are there.
#include "shell/program_folders.hpp"

#include <fstream>

#include "shell_test_support.hpp"
#include "table/error.hpp"

namespace brae::shell::testing {
namespace {

TEST(ProgramFolders, FollowTheLayoutAndTheUserEnvironment) {
  TempFolder temp;
  const fs::path app = temp.path() / "usr" / "share" / "valorador" / "app";
  const fs::path home = temp.path() / "casa";
  const fs::path xdg_config = temp.path() / "config";
  // The user's catalogue folder of XDG_CONFIG_HOME holds a file; the one under
  // HOME's .config does not.
  fs::create_directories(xdg_config / "valorador" / "catalogos");
  std::ofstream(xdg_config / "valorador" / "catalogos" / "UC_Capitulo14.csv") << "x";

  const struct {
    const char* label;
    bool installed;
    UserEnvironment environment;
    fs::path data, catalogues;
  } cases[] = {
      {"source tree, whatever the environment",
       false,
       {home.string(), "/datos", xdg_config.string()},
       app.parent_path(),
       app / "aux_files"},
      {"installed, XDG_DATA_HOME set",
       true,
       {home.string(), "/datos", ""},
       "/datos/valorador",
       app / "aux_files"},
      {"installed, XDG_DATA_HOME unset",
       true,
       {home.string(), "", ""},
       home / ".local" / "share" / "valorador",
       app / "aux_files"},
      {"installed, XDG_DATA_HOME relative (ignored)",
       true,
       {home.string(), "datos", ""},
       home / ".local" / "share" / "valorador",
       app / "aux_files"},
      {"installed, user catalogues present",
       true,
       {home.string(), "", xdg_config.string()},
       home / ".local" / "share" / "valorador",
       xdg_config / "valorador" / "catalogos"},
      {"installed, no HOME but both XDG folders",
       true,
       {"", "/datos", xdg_config.string()},
       "/datos/valorador",
       xdg_config / "valorador" / "catalogos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ProgramFolders folders = program_folders({app, c.installed}, c.environment);
    EXPECT_EQ(folders.app, app);
    EXPECT_EQ(folders.data, c.data);
    EXPECT_EQ(folders.catalogues, c.catalogues);
  }
  EXPECT_FALSE(fs::exists(home)) << "settling the folders creates nothing";
}

TEST(ProgramFolders, InstalledWithoutAnyHomeIsAnErrorNamingTheVariables) {
  try {
    program_folders({"/usr/share/valorador/app", true}, {"", "", ""});
    ADD_FAILURE() << "se esperaba un error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("HOME"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("XDG_DATA_HOME"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace brae::shell::testing
