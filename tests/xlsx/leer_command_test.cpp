// `valorador leer`: the summary and the JSON form of a small workbook, and an
// unreadable file reported on standard error with exit status 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "xlsx/writer.hpp"

namespace brae::xlsx {
namespace {

namespace fs = std::filesystem;

// Runs the built program BRAE_BINARY as a child process and checks its text and exit status. The
// fixture writes a workbook of two sheets to a temporary directory, the tests pass its path to
// run_leer(), and the directory is removed after each test.
struct CommandRun {
  // The exit code, or -1 if the pipe could not be opened or the child did not exit normally.
  int status;
  std::string out;
};

// The arguments reach the shell unquoted, so a path must hold no blanks or shell characters.
// popen() reads just standard output, hence the 2>&1 that brings in the error messages.
CommandRun run_leer(const std::string& arguments) {
  const std::string command = std::string(BRAE_BINARY) + " leer " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  CommandRun result{-1, ""};
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk;
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr)
    result.out += chunk.data();
  // pclose() waits for the child and returns a wait status, from which the exit code has to be
  // extracted.
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class Leer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BRAE_BINARY)) << "falta " << BRAE_BINARY;
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("brae-leer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Table t("Datos");
    t.set("Código", Column{Cell("017"), Cell("N4L93")});
    // The empty cell makes this a column of fractions: the JSON below expects 12.0 for the 12,
    // while the full column of years stays whole.
    t.set("Valor", Column{Cell(12), Cell()});
    t.set("Año", Column{Cell(2019), Cell(2020)});
    Workbook book;
    book.add("Datos", t);
    book.add("Otra hoja", Table("Otra hoja", {"x"}));
    write_workbook_file(book, dir_ / "libro.xlsx");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Leer, SummaryJsonAndChosenSheets) {
  const CommandRun summary = run_leer((dir_ / "libro.xlsx").string());
  EXPECT_EQ(summary.status, 0) << summary.out;
  EXPECT_NE(summary.out.find("Hoja \"Datos\": 2 filas, 3 columnas"), std::string::npos)
      << summary.out;
  EXPECT_NE(summary.out.find("\"Valor\": fracción, vacío"), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("\"Año\": entero"), std::string::npos) << summary.out;

  const CommandRun json = run_leer((dir_ / "libro.xlsx").string() + " --hojas Datos --json");
  EXPECT_EQ(json.status, 0) << json.out;
  EXPECT_EQ(
      json.out,
      "{\n\"Datos\":{\"columns\":[\"Código\",\"Valor\",\"Año\"],\"rows\":[\n"
      "[{\"s\":\"017\"},{\"f\":12.0},{\"i\":2019}],\n[{\"s\":\"N4L93\"},null,{\"i\":2020}]]}\n}\n");
}

// The stream is a temporary, so the text is flushed and the file closed before the command opens
// it.
TEST_F(Leer, ErrorsGoToStandardErrorWithStatusOne) {
  { std::ofstream(dir_ / "texto.xlsx") << "a;b\n1;2\n"; }
  const CommandRun bad = run_leer((dir_ / "texto.xlsx").string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("Error: El archivo \"texto.xlsx\""), std::string::npos) << bad.out;
  // The workbook itself is readable here; the sheet name alone must cause the failure.
  const CommandRun missing_sheet = run_leer((dir_ / "libro.xlsx").string() + " --hojas Nada");
  EXPECT_EQ(missing_sheet.status, 1);
  EXPECT_NE(missing_sheet.out.find("\"Nada\""), std::string::npos) << missing_sheet.out;
}

}  // namespace
}  // namespace brae::xlsx
