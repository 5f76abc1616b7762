// Where `valorar` and `resumir` may write: a new path in a folder that exists
// and can be written, or a regular file there, and never one of their inputs.
// Anything else is refused before the run starts (no progress line), with a
// Spanish message naming the option, the path and the reason; the entry that
// was refused and every input are left exactly as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <functional>

#include "program_run.hpp"
#include "shell/page.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae {
namespace {

namespace fs = std::filesystem;
using cli_testing::contents;
using cli_testing::Outcome;
using cli_testing::shell_word;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Looked for in standard output only to show that it is absent from a refused run, so it must stay
// in step with the progress text the program prints.
constexpr const char* kRunStarts = "Inicia ejecución de módulo";

// One row of the table. `make` runs only after the inputs have been written, since several cases
// build on inventario.xlsx, and the string it returns is both passed to --salida and expected word
// for word in the refusal.
struct TargetCase {
  const char* what;
  //! Makes the target in the test folder and returns it as given on the command line.
  std::function<std::string(const fs::path& folder)> make;
  const char* reason;  //!< in the message; empty when the target is accepted
};

// The cases common to both commands; `input` is the file given as --inventario.
std::vector<TargetCase> target_cases() {
  return {
      // A device node of the test's own where it may make one (as root, a
      // regression must not replace the system's /dev/null); else /dev/null,
      // which a user who may not make nodes cannot replace either.
      {"a device",
       [](const fs::path& folder) {
         const fs::path node = folder / "nulo.xlsx";
         // Device 1, 3 is the null device on Linux. mknod returns nonzero without the privilege to
         // create it, and the case then falls back to the system's own node.
         const bool made = ::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
         return made ? node.string() : std::string("/dev/null");
       },
       "es un dispositivo"},
      {"a folder",
       [](const fs::path& folder) {
         fs::create_directory(folder / "carpeta.xlsx");
         return (folder / "carpeta.xlsx").string();
       },
       "es una carpeta"},
      {"a named pipe",
       [](const fs::path& folder) {
         ::mkfifo((folder / "tuberia.xlsx").c_str(), 0600);
         return (folder / "tuberia.xlsx").string();
       },
       "es una tubería con nombre"},
      {"a link to a new path",
       [](const fs::path& folder) {
         // nuevo.xlsx is never created, so the link dangles. Following it would lead to a path
         // that looks new, which is why the refusal has to come from the link itself.
         fs::create_symlink(folder / "nuevo.xlsx", folder / "enlace.xlsx");
         return (folder / "enlace.xlsx").string();
       },
       "es un enlace simbólico"},
      {"a link to the inventory",
       [](const fs::path& folder) {
         // The expected reason is the link, not the shared file, so the link has to be noticed
         // before the target is compared with the inventory.
         fs::create_symlink(folder / "inventario.xlsx", folder / "enlace.xlsx");
         return (folder / "enlace.xlsx").string();
       },
       "es un enlace simbólico"},
      {"the inventory through another path",
       [](const fs::path& folder) {
         // The folder must exist for `sub/..` to resolve. The path keeps both parts as written, so
         // its text differs from the inventory's although it reaches the same file.
         fs::create_directory(folder / "sub");
         return (folder / "sub" / ".." / "inventario.xlsx").string();
       },
       "es el mismo archivo que --inventario"},
      {"the inventory by a relative path",
       [](const fs::path&) { return std::string("./inventario.xlsx"); },
       "es el mismo archivo que --inventario"},
      {"a hard link to the inventory",
       [](const fs::path& folder) {
         // A hard link is a regular file under a second name; neither its type nor its resolved
         // path gives it away, only the identity of the file does.
         fs::create_hard_link(folder / "inventario.xlsx", folder / "copia.xlsx");
         return (folder / "copia.xlsx").string();
       },
       "es el mismo archivo que --inventario"},
      {"a folder that does not exist",
       [](const fs::path& folder) { return (folder / "no_existe" / "salida.xlsx").string(); },
       "): no existe."},
      {"a path through a file",
       [](const fs::path& folder) { return (folder / "inventario.xlsx" / "salida.xlsx").string(); },
       "una parte de la ruta existe y no es una carpeta"},
      {"a new path", [](const fs::path& folder) { return (folder / "salida.xlsx").string(); }, ""},
      {"an existing workbook",
       [](const fs::path& folder) {
         xlsx::write_workbook_file(Workbook(), folder / "anterior.xlsx");
         return (folder / "anterior.xlsx").string();
       },
       ""},
  };
}

// What is compared before and after a run. `bytes` is filled only for a regular file, so for a
// folder, device, pipe or link equality rests on existence and type.
struct FileState {
  bool exists = false;
  fs::file_type type = fs::file_type::none;
  std::string bytes;
};

// Uses symlink_status so that a link is reported as a link, not as what it points to. A missing
// path gives `exists` false through the error code instead of throwing.
FileState state_of(const fs::path& path) {
  FileState state;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  state.exists = !ec && fs::exists(status);
  state.type = status.type();
  // Opening anything else could do harm: a named pipe with no writer would block the test, and a
  // link would give the bytes of its target.
  if (state.type == fs::file_type::regular) state.bytes = contents(path);
  return state;
}

bool same_state(const FileState& a, const FileState& b) {
  return a.exists == b.exists && a.type == b.type && a.bytes == b.bytes;
}

class OutputTargets : public cli_testing::CommandTest {
 protected:
  // Runs the command once per case, each in a fresh folder holding its inputs.
  //! `option` names the target in the refusals; `written` checks an accepted
  //! target (by default, a workbook).
  void check_every_case(const std::function<std::vector<std::string>(const fs::path&)>& inputs,
                        const std::function<std::string(const std::string&)>& arguments,
                        const std::string& option = "--salida",
                        const std::function<void(const fs::path&)>& written = nullptr) {
    for (const TargetCase& c : target_cases()) {
      SCOPED_TRACE(c.what);
      const fs::path folder = folder_ / ("caso" + std::to_string(++cases_));
      fs::create_directory(folder);
      const std::vector<std::string> files = inputs(folder);
      const std::string target = c.make(folder);
      std::vector<FileState> before;
      for (const std::string& file : files)
        before.push_back(state_of(folder / file));
      const fs::path target_path = target.front() == '/' ? fs::path(target) : folder / target;
      const FileState target_before = state_of(target_path);

      const Outcome outcome = cli_testing::run_valorador(arguments(shell_word(target)), folder);
      for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(same_state(state_of(folder / files[i]), before[i])) << files[i] << " changed";
      }
      if (*c.reason == '\0') {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(state_of(target_path).type, fs::file_type::regular);
        if (written) {
          written(target_path);
        } else {
          EXPECT_NO_THROW(xlsx::read_workbook_file(target_path));
        }
        continue;
      }
      EXPECT_EQ(outcome.status, 1);
      EXPECT_THAT(outcome.err, StartsWith(shell::kModuleErrorPrefix));
      EXPECT_THAT(outcome.err, HasSubstr(option + " \"" + target));
      EXPECT_THAT(outcome.err, HasSubstr(c.reason));
      EXPECT_THAT(outcome.out, Not(HasSubstr(kRunStarts))) << "refused before the run";
      EXPECT_TRUE(same_state(state_of(target_path), target_before)) << "the target was touched";
    }
  }

  int cases_ = 0;
};

TEST_F(OutputTargets, ValorarWritesOnlyANewPathOrARegularFileThatIsNoInput) {
  const fs::path examples = fs::path(BRAE_SOURCE_DIR) / "examples";
  check_every_case(
      [&](const fs::path& folder) {
        fs::copy_file(examples / "BRA0.xlsx", folder / "BRA0.xlsx");
        fs::copy_file(examples / "Listas.xlsx", folder / "Listas.xlsx");
        // Renamed because the target cases refer to inventario.xlsx by name. Working on copies
        // keeps the example files out of the run's reach.
        fs::copy_file(examples / "ORDEMO_inventario_BRAE.xlsx", folder / "inventario.xlsx");
        return std::vector<std::string>{"BRA0.xlsx", "Listas.xlsx", "inventario.xlsx"};
      },
      [](const std::string& target) {
        return "valorar --bra0 BRA0.xlsx --listas Listas.xlsx --inventario inventario.xlsx "
               "--salida " +
               target;
      });
}

TEST_F(OutputTargets, ResumirWritesOnlyANewPathOrARegularFileThatIsNoInput) {
  check_every_case(
      [](const fs::path& folder) {
        // Two sheets with one column and no rows; the accepted cases need this to be enough for
        // the command to end with status 0.
        Workbook valued;
        for (const char* sheet : {"formato2_basicaSE", "formato3_basicaLineas"}) {
          valued.add(sheet, Table(sheet, {"Tipo Inventario"}));
        }
        xlsx::write_workbook_file(valued, folder / "inventario.xlsx");
        return std::vector<std::string>{"inventario.xlsx"};
      },
      [](const std::string& target) {
        return "resumir --inventario inventario.xlsx --salida " + target;
      });
}

void write_valued_inventory(const fs::path& path) {
  Workbook valued;
  for (const char* sheet : {"formato2_basicaSE", "formato3_basicaLineas"}) {
    valued.add(sheet, Table(sheet, {"Tipo Inventario"}));
  }
  xlsx::write_workbook_file(valued, path);
}

TEST_F(OutputTargets, TheReportIsWrittenOnlyWhereAnOutputMayBeAndNeverOnTheOutput) {
  check_every_case(
      [](const fs::path& folder) {
        write_valued_inventory(folder / "inventario.xlsx");
        return std::vector<std::string>{"inventario.xlsx"};
      },
      [](const std::string& target) {
        return "resumir --inventario inventario.xlsx --salida resumen.xlsx --informe " + target;
      },
      "--informe",
      [](const fs::path& report) { EXPECT_THAT(contents(report), StartsWith("{\"modulo\":2,")); });

  write_valued_inventory(folder_ / "inventario.xlsx");
  for (const char* report : {"resumen.xlsx", "./resumen.xlsx"}) {
    SCOPED_TRACE(report);
    const Outcome outcome =
        valorador("resumir --inventario inventario.xlsx --salida resumen.xlsx --informe " +
                  std::string(report));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, HasSubstr("es el mismo archivo que --salida"));
    EXPECT_THAT(outcome.out, Not(HasSubstr(kRunStarts)));
    EXPECT_FALSE(fs::exists(folder_ / "resumen.xlsx"));
  }
}

TEST_F(OutputTargets, AnInputThatCannotBeReadIsRefusedBeforeTheRun) {
  // A workbook that exists, so that in the last case the missing --listas file is the one to be
  // named.
  xlsx::write_workbook_file(Workbook(), folder_ / "libro.xlsx");
  fs::create_directory(folder_ / "carpeta.xlsx");
  static const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"resumir --inventario no_existe.xlsx --salida s.xlsx",
       "No se puede leer --inventario \"no_existe.xlsx\": no existe."},
      {"resumir --inventario carpeta.xlsx --salida s.xlsx",
       "No se puede leer --inventario \"carpeta.xlsx\": es una carpeta, no un libro."},
      {"valorar --bra0 libro.xlsx --listas no_existe.xlsx --inventario libro.xlsx --salida s.xlsx",
       "No se puede leer --listas \"no_existe.xlsx\": no existe."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = valorador(c.arguments);
    EXPECT_EQ(outcome.status, 1);
    // Compares the whole of standard error, so a second message or a missing final newline fails
    // too.
    EXPECT_EQ(outcome.err, std::string(shell::kModuleErrorPrefix) + c.message + "\n");
    EXPECT_THAT(outcome.out, Not(HasSubstr(kRunStarts)));
    // The cases share one folder, so s.xlsx must be absent after each of them.
    EXPECT_FALSE(fs::exists(folder_ / "s.xlsx"));
  }
}

}  // namespace
}  // namespace brae
