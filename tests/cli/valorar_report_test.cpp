// `valorador valorar` ends with the run's report: the file written, its sheets
// and rows, the totals per sheet and the time, and with --informe the same
// report as JSON, whose warnings are the "Advertencia" lines it printed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "program_run.hpp"
#include "xlsx/reader.hpp"

namespace brae {
namespace {

namespace fs = std::filesystem;
using cli_testing::contents;
using cli_testing::shell_word;
using ::testing::EndsWith;
using ::testing::HasSubstr;

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

class ValorarReport : public cli_testing::CommandTest {};

TEST_F(ValorarReport, EndsWithTheFileItsSheetsTotalsAndTimeAndWritesTheJson) {
  const fs::path examples = fs::path(BRAE_SOURCE_DIR) / "examples";
  const fs::path output = folder_ / "valorado.xlsx";
  const fs::path report = folder_ / "informe.json";
  const cli_testing::Outcome outcome =
      valorador("valorar --bra0 " + shell_word(examples / "BRA0.xlsx") + " --listas " +
                shell_word(examples / "Listas.xlsx") + " --inventario " +
                shell_word(examples / "ORDEMO_inventario_BRAE.xlsx") + " --salida " +
                shell_word(output) + " --informe " + shell_word(report));
  ASSERT_EQ(outcome.status, 0) << outcome.err;

  const Workbook valued = xlsx::read_workbook_file(output);
  std::string sheets = "Archivo escrito: " + output.string() + "\n";
  for (const std::string& sheet : valued.sheet_names())
    sheets += "  " + sheet + ": " + std::to_string(valued.sheet(sheet).rows()) + " filas\n";
  sheets += "Totales de \"ValorReconocido\" por hoja valorada:\n  formato4_UC_transformadores (" +
            std::to_string(valued.sheet("formato4_UC_transformadores").rows()) + " filas): INVA ";
  EXPECT_THAT(outcome.out, HasSubstr(sheets));
  const std::string run = outcome.out.substr(0, outcome.out.find("Archivo escrito: "));
  const std::size_t warnings = count_of("\n" + run, "\nAdvertencia");
  ASSERT_GT(warnings, 0u);
  EXPECT_EQ(count_of("\n" + outcome.out, "\nAdvertencia"), warnings)
      << "the report adds no line a reader of the console takes for a warning";
  EXPECT_THAT(outcome.out,
              HasSubstr("\nTotal de advertencias: " + std::to_string(warnings) + "\nTiempo: "));
  EXPECT_THAT(outcome.out, EndsWith(" s\n"));

  const std::string json = contents(report);
  EXPECT_THAT(json, ::testing::StartsWith(
                        "{\"modulo\":1,\"archivo\":\"ORDEMO_inventario_BRAE.xlsx\",\"hora\":\""));
  // Each warning once among the lines and once among the warnings.
  EXPECT_EQ(count_of(json, "\"Advertencia"), 2 * warnings);
  EXPECT_THAT(json, HasSubstr("\"totales\":{\"formato4_UC_transformadores\":{\"filas\":"));
}

}  // namespace
}  // namespace brae
