// `valorador resumir`: the summary from the command line, run as a user runs
// it. A successful run writes the twelve sheets and exits 0; a failed one says
// "Error al generar el archivo: <error>" on standard error, exits 1 and leaves
// no output file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class ResumirCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(BRAE_BINARY)) << "build valorador first: " << BRAE_BINARY;
    folder_ = std::filesystem::temp_directory_path() /
              ("brae_resumir_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Outcome resumir(const std::string& arguments) {
    const auto out = folder_ / "stdout.txt";
    const auto err = folder_ / "stderr.txt";
    const std::string command = std::string("'") + BRAE_BINARY + "' resumir " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = contents(out);
    outcome.err = contents(err);
    return outcome;
  }

  std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

  std::filesystem::path folder_;
};

Workbook valued_inventory(bool with_basic_sheets) {
  const std::vector<std::string> columns = {"Tipo Inventario", "NT", "Categoria",
                                            "Año entrada operación", "ValorReconocido"};
  Workbook valued;
  if (with_basic_sheets) {
    valued.add("formato2_basicaSE", Table("formato2_basicaSE", {"IUS"}));
    valued.add("formato3_basicaLineas", Table("formato3_basicaLineas", {"IUL"}));
  }
  Table lines("formato7_UC_lineas", columns);
  lines.add_row({"INVA", 2, 7, 2020, 125});
  valued.add("formato7_UC_lineas", lines);
  return valued;
}

TEST_F(ResumirCommand, WritesTheSummaryAndPrintsTheProgressLines) {
  const auto input = folder_ / "OR_BRAE_activos_valorados.xlsx";
  const auto output = folder_ / "resumen.xlsx";
  xlsx::write_workbook_file(valued_inventory(true), input);

  const Outcome outcome = resumir("--inventario " + quoted(input) + " --salida " + quoted(output));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, StartsWith("Inicia ejecución de módulo 2 -->\n"
                                      "Hoja a procesar -----> formato2_basicaSE\n"));
  EXPECT_THAT(outcome.out, HasSubstr("Advertencia: el archivo no tiene la hoja "
                                     "formato4_UC_transformadores; se toma como vacía.\n"));
  EXPECT_THAT(outcome.out,
              HasSubstr("Se han procesado todas las hojas del archivo. Guardando...\n"));
  EXPECT_EQ(outcome.err, "");

  const Workbook summary = xlsx::read_workbook_file(output);
  ASSERT_EQ(summary.size(), 12u);
  EXPECT_EQ(summary.sheet_names().front(), "INVA_N1");
  EXPECT_EQ(summary.sheet_names().back(), "BRAFO_N4");
  const Table& inva_n2 = summary.sheet("INVA_N2");
  EXPECT_EQ(inva_n2.columns().front(), "Categoria");
  EXPECT_EQ(inva_n2.at(6, "Categoria"), Cell(7));
  EXPECT_EQ(inva_n2.at(6, "Año2"), Cell(125));
}

TEST_F(ResumirCommand, FailedRunsSayWhyAndLeaveNoOutputFile) {
  const auto without_basic = folder_ / "OR_sin_basica.xlsx";
  xlsx::write_workbook_file(valued_inventory(false), without_basic);
  const auto not_a_workbook = folder_ / "OR_texto.xlsx";
  std::ofstream(not_a_workbook) << "no es un libro";

  static const struct {
    const char* what;
    std::string input;
    const char* named;
  } cases[] = {
      {"missing basic sheet", without_basic.string(), "formato2_basicaSE"},
      {"not an xlsx file", not_a_workbook.string(), "OR_texto.xlsx"},
      {"no such file", (folder_ / "no_existe.xlsx").string(), "no_existe.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto output = folder_ / "resumen.xlsx";
    const Outcome outcome =
        resumir("--inventario " + quoted(c.input) + " --salida " + quoted(output));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, StartsWith("Error al generar el archivo: "));
    EXPECT_THAT(outcome.err, HasSubstr(c.named));
    EXPECT_FALSE(std::filesystem::exists(output));
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find("resumen.xlsx"), std::string::npos)
          << entry.path();
    }
  }
}

TEST_F(ResumirCommand, MissingArgumentsShowTheUsage) {
  for (const char* arguments : {"", "--inventario a.xlsx", "--salida b.xlsx", "--otra x"}) {
    SCOPED_TRACE(arguments);
    const Outcome outcome = resumir(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_THAT(outcome.err, HasSubstr("Uso: valorador resumir --inventario F --salida F"));
  }
}

}  // namespace
}  // namespace brae
