// Every command answers alike: --help prints its usage with status 0; a command
// line that cannot run says what is wrong (echoing a bad value) and prints the
// usage on standard error with status 2, and never looks like a failed run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "program_run.hpp"
#include "shell/page.hpp"

namespace brae {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace fs = std::filesystem;
using CommandLine = cli_testing::CommandTest;

// Help wins over everything else on the line: "valorar --bra0 a.xlsx --help" lacks three required
// options and "leer libro.xlsx -h" names a file this test never creates, yet both must exit 0.
TEST_F(CommandLine, EveryCommandAnswersHelpWithItsUsage) {
  // `usage` is matched as a prefix of standard output, so nothing may be printed before it; the
  // rest of the usage text can change freely.
  static const struct {
    const char* arguments;
    const char* usage;
  } cases[] = {
      {"--help", "Uso: valorador [--no-browser] [--port N]"},
      {"--no-browser --help", "Uso: valorador [--no-browser] [--port N]"},
      {"leer --help", "Uso: valorador leer ARCHIVO"},
      {"leer libro.xlsx -h", "Uso: valorador leer ARCHIVO"},
      {"valorar --help", "Uso: valorador valorar --bra0 F"},
      {"valorar --bra0 a.xlsx --help", "Uso: valorador valorar --bra0 F"},
      {"resumir --help", "Uso: valorador resumir --inventario F --salida F"},
      {"ejemplo --help", "Uso: valorador ejemplo --salida DIR"},
  };
  for (const auto& c : cases) {
    // The checks below do not stop the loop, so the trace tells which command line failed.
    SCOPED_TRACE(c.arguments);
    const cli_testing::Outcome outcome = valorador(c.arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.out, StartsWith(c.usage));
    EXPECT_EQ(outcome.err, "");
  }
}

// Each row has one mistake to report, and the message for it must come first, with the usage after
// it.
TEST_F(CommandLine, UsageErrorsSayWhatIsWrongAndExitTwoWithTheUsage) {
  // Messages are prefixes, so a row may stop early: the --filas one ends before the upper limit.
  // An option is not taken as a value ("--bra0 --listas b.xlsx" lacks the value of --bra0),
  // "--bra0=a.xlsx" and "--bra0 b.xlsx" count as the same option, and ports 0 and 70000 fall on
  // either side of 1 to 65535.
  static const struct {
    const char* arguments;
    const char* message;
    const char* usage;
  } cases[] = {
      {"valorar", "Faltan --bra0, --listas, --inventario y --salida",
       "Uso: valorador valorar --bra0 F"},
      {"valorar --bra0 a.xlsx --listas b.xlsx --inventario c.xlsx", "Falta --salida",
       "Uso: valorador valorar"},
      {"valorar --bra0", "Falta el valor de --bra0", "Uso: valorador valorar"},
      {"valorar --bra0 --listas b.xlsx", "Falta el valor de --bra0", "Uso: valorador valorar"},
      {"valorar --bra0=a.xlsx --bra0 b.xlsx", "La opción --bra0 se ha dado dos veces",
       "Uso: valorador valorar"},
      {"valorar --otra x", "Opción desconocida: --otra", "Uso: valorador valorar"},
      {"valorar inventario.xlsx", "Argumento de más: inventario.xlsx", "Uso: valorador valorar"},
      {"resumir", "Faltan --inventario y --salida", "Uso: valorador resumir"},
      {"resumir --inventario a.xlsx", "Falta --salida", "Uso: valorador resumir"},
      {"leer", "Falta el archivo a leer", "Uso: valorador leer ARCHIVO"},
      {"leer a.xlsx b.xlsx", "Argumento de más: b.xlsx", "Uso: valorador leer"},
      {"leer a.xlsx --hojas", "Falta el valor de --hojas", "Uso: valorador leer"},
      {"leer a.xlsx --json=1", "Opción desconocida: --json=1", "Uso: valorador leer"},
      {"ejemplo --salida x --filas diez",
       "Valor no válido para --filas: diez (se espera un número entero de 0 a",
       "Uso: valorador ejemplo"},
      {"--port abc", "Valor no válido para --port: abc (se espera un número entero de 1 a 65535)",
       "Uso: valorador [--no-browser] [--port N]"},
      {"--port 0", "Valor no válido para --port: 0", "Uso: valorador [--no-browser]"},
      {"--port 70000", "Valor no válido para --port: 70000", "Uso: valorador [--no-browser]"},
      {"--port", "Falta el valor de --port", "Uso: valorador [--no-browser]"},
      {"--puerto 5050", "Opción desconocida: --puerto", "Uso: valorador [--no-browser]"},
      {"valora", "Orden desconocida: valora", "Uso: valorador [--no-browser]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const cli_testing::Outcome outcome = valorador(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.err, StartsWith(std::string(c.message)));
    EXPECT_THAT(outcome.err, HasSubstr(c.usage));
    // Scripts and users tell a mistyped command from a failed run by this prefix as well as by the
    // status.
    EXPECT_THAT(outcome.err, Not(HasSubstr(shell::kModuleErrorPrefix)));
    EXPECT_EQ(outcome.out, "");
  }
  // One row passes "--salida x" with a bad --filas: the refusal must come before the output folder
  // is created. Looking in `folder_` relies on the command running there.
  EXPECT_FALSE(fs::exists(folder_ / "x"));
}

}  // namespace
}  // namespace brae
