// `valorador resumir`: the summary from the command line, run as a user runs
// it. A successful run writes the twelve sheets and exits 0; a failed one says
// "Error al generar el archivo: <error>" on standard error, exits 1 and leaves
// no output file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae {
namespace {

using cli_testing::Outcome;
using cli_testing::shell_word;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Arguments reach the command as one string, so a test must pass its paths through shell_word.
class ResumirCommand : public cli_testing::CommandTest {
 protected:
  Outcome resumir(const std::string& arguments) { return valorador("resumir " + arguments); }
};

// Builds a small input for the summary. Without the two basic sheets the same workbook makes the
// run fail, which the failure test uses.
Workbook valued_inventory(bool with_basic_sheets) {
  const std::vector<std::string> columns = {"Tipo Inventario", "NT", "Categoria",
                                            "Año entrada operación", "ValorReconocido"};
  Workbook valued;
  if (with_basic_sheets) {
    // The basic sheets have a header and no rows: they must be present, but a run succeeds with
    // them empty.
    valued.add("formato2_basicaSE", Table("formato2_basicaSE", {"IUS"}));
    valued.add("formato3_basicaLineas", Table("formato3_basicaLineas", {"IUL"}));
  }
  Table lines("formato7_UC_lineas", columns);
  // Values follow the order of `columns`: type INVA, NT 2, category 7, entry year 2020, value 125.
  // The success test looks for this one row in sheet INVA_N2.
  lines.add_row({"INVA", 2, 7, 2020, 125});
  valued.add("formato7_UC_lineas", lines);
  return valued;
}

TEST_F(ResumirCommand, WritesTheSummaryAndPrintsTheProgressLines) {
  const auto input = folder_ / "OR_BRAE_activos_valorados.xlsx";
  const auto output = folder_ / "resumen.xlsx";
  xlsx::write_workbook_file(valued_inventory(true), input);

  const Outcome outcome =
      resumir("--inventario " + shell_word(input) + " --salida " + shell_word(output));
  // Stops here on failure, showing the command's own error, since the output read below would not
  // exist.
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, StartsWith("Inicia ejecución de módulo 2 -->\n"
                                      "Hoja a procesar -----> formato2_basicaSE\n"));
  // A UC sheet missing from the input is only a warning, unlike a missing basic sheet. It goes to
  // standard output, so standard error stays empty.
  EXPECT_THAT(outcome.out, HasSubstr("Advertencia: el archivo no tiene la hoja "
                                     "formato4_UC_transformadores; se toma como vacía.\n"));
  EXPECT_THAT(outcome.out,
              HasSubstr("Se han procesado todas las hojas del archivo. Guardando...\n"));
  EXPECT_EQ(outcome.err, "");

  const Workbook summary = xlsx::read_workbook_file(output);
  // Asserted rather than expected, because front() and back() below need a non-empty list.
  ASSERT_EQ(summary.size(), 12u);
  EXPECT_EQ(summary.sheet_names().front(), "INVA_N1");
  EXPECT_EQ(summary.sheet_names().back(), "BRAFO_N4");
  const Table& inva_n2 = summary.sheet("INVA_N2");
  EXPECT_EQ(inva_n2.columns().front(), "Categoria");
  // Row index 6 holds category 7, the category of the input row.
  EXPECT_EQ(inva_n2.at(6, "Categoria"), Cell(7));
  // The 2020 row is summed under "Año2"; as it is the only row, its 125 arrives unchanged.
  EXPECT_EQ(inva_n2.at(6, "Año2"), Cell(125));
}

TEST_F(ResumirCommand, EndsWithItsReportAndWritesItAsJsonWithInforme) {
  const auto input = folder_ / "OR_BRAE_activos_valorados.xlsx";
  const auto output = folder_ / "resumen.xlsx";
  const auto report = folder_ / "informe.json";
  xlsx::write_workbook_file(valued_inventory(true), input);

  const Outcome outcome = resumir("--inventario " + shell_word(input) + " --salida " +
                                  shell_word(output) + " --informe " + shell_word(report));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("Se han procesado todas las hojas del archivo. Guardando...\n"
                                     "Archivo escrito: " +
                                     output.string() +
                                     "\n"
                                     "  INVA_N1: 12 filas\n"));
  EXPECT_THAT(outcome.out, HasSubstr("Totales del resumen por tipo y nivel:\n"
                                     "  INVA: N1 0,00; N2 125,00; N3 0,00; N4 0,00\n"));
  EXPECT_THAT(outcome.out, HasSubstr("Conciliación con el archivo valorado:\n"
                                     "  INVA: valorado 125,00; resumido 125,00\n"));
  // Eight of the nine UC sheets are missing, each with its warning.
  EXPECT_THAT(outcome.out, HasSubstr("\nTotal de advertencias: 8\nTiempo: "));

  const std::string json = cli_testing::contents(report);
  EXPECT_THAT(json, StartsWith("{\"modulo\":2,\"archivo\":\"OR_BRAE_activos_valorados.xlsx\""));
  EXPECT_THAT(json, HasSubstr("\"totales\":{\"INVA\":{\"N1\":0,\"N2\":125,\"N3\":0,\"N4\":0}"));
  EXPECT_THAT(json, HasSubstr("\"conciliacion\":{\"INVA\":{\"valorado\":125,\"resumido\":125,"
                              "\"fuera\":[]}"));
}

TEST_F(ResumirCommand, FailedRunsSayWhyAndLeaveNoOutputFile) {
  const auto without_basic = folder_ / "OR_sin_basica.xlsx";
  xlsx::write_workbook_file(valued_inventory(false), without_basic);
  const auto not_a_workbook = folder_ / "OR_texto.xlsx";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the command opens it.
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
    // All cases share one output path, so a file left by one case would also fail those after it.
    const auto output = folder_ / "resumen.xlsx";
    const Outcome outcome =
        resumir("--inventario " + shell_word(c.input) + " --salida " + shell_word(output));
    // Status 1, not 2: the command line is complete and the failure comes from the input itself.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.err, StartsWith("Error al generar el archivo: "));
    EXPECT_THAT(outcome.err, HasSubstr(c.named));
    EXPECT_FALSE(std::filesystem::exists(output));
    // Matches any name containing "resumen.xlsx", so a partial file such as "resumen.xlsx.tmp" is
    // caught too. The input names must not contain that text.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename().string().find("resumen.xlsx"), std::string::npos)
          << entry.path();
    }
  }
}

// Covers no arguments, each required option alone, and an unknown one. The files named are never
// created, yet the status is 2, so the arguments are judged before any file is read.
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
