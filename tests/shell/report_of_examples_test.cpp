// The reports of examples/ through the program's module computations: the
// valuation's totals are the values of the file it wrote, the summary's
// totals the values of its tables, and its reconciliation accounts for the
// valued file to the cent: the value module 1 wrote, type by type, less what
// the tables hold, is the sum of the parts left out.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "shell/application.hpp"
#include "xlsx/reader.hpp"

namespace brae::shell {
namespace {

namespace fs = std::filesystem;

constexpr double kCent = 0.01;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! "ValorReconocido" of the written file summed by inventory type, here.
std::map<std::string, double> written_values(const Workbook& valued) {
  std::map<std::string, double> totals;
  for (const std::string& name : valued.sheet_names()) {
    const Table& sheet = valued.sheet(name);
    if (!sheet.has("ValorReconocido")) continue;
    for (std::size_t row = 0; row < sheet.rows(); ++row) {
      const Cell& value = sheet.at(row, "ValorReconocido");
      if (value.is_number())
        totals[plain_text(sheet.at(row, "Tipo Inventario"))] += value.as_double();
    }
  }
  return totals;
}

//! What the four written sheets of a type hold, summed here.
double written_summary(const Workbook& summary, const std::string& type) {
  double total = 0;
  for (int level = 1; level <= 4; ++level) {
    const Table& sheet = summary.sheet(type + "_N" + std::to_string(level));
    for (std::size_t c = 1; c < sheet.width(); ++c) {
      for (const Cell& cell : sheet.column(c)) {
        if (cell.is_number()) total += cell.as_double();
      }
    }
  }
  return total;
}

TEST(ReportOfTheExamples, TotalsAreTheWrittenValuesAndTheReconciliationAddsUpToTheCent) {
  const fs::path examples = fs::path(BRAE_SOURCE_DIR) / "examples";
  valuation::ReferenceInputs inputs;
  inputs.bra0 = std::make_shared<const Workbook>(xlsx::read_workbook_file(examples / "BRA0.xlsx"));
  inputs.listas =
      std::make_shared<const Workbook>(xlsx::read_workbook_file(examples / "Listas.xlsx"));
  const reference::Catalogues catalogues =
      reference::load_catalogues(fs::path(BRAE_SOURCE_DIR) / "app" / "aux_files");
  const ModuleComputations modules = default_module_computations();
  std::ostringstream console;

  const ModuleOutput valued =
      modules.value_upload(bytes_of(examples / "ORDEMO_inventario_BRAE.xlsx"),
                           "ORDEMO_inventario_BRAE.xlsx", inputs, catalogues, console);
  const Workbook valued_file = xlsx::read_workbook_bytes(valued.bytes, "valorado.xlsx");
  ASSERT_EQ(valued.report.output_sheets.size(), valued_file.size());
  std::map<std::string, double> module1;
  for (const SheetTotals& sheet : valued.report.sheet_totals) {
    EXPECT_EQ(sheet.rows, static_cast<std::int64_t>(valued_file.sheet(sheet.sheet).rows()));
    module1["INVA"] += sheet.INVA;
    module1["INVTR"] += sheet.INVTR;
    module1["BRAFO"] += sheet.BRAFO;
  }
  const std::map<std::string, double> written = written_values(valued_file);
  for (const char* type : {"INVA", "INVTR", "BRAFO"})
    EXPECT_NEAR(module1[type], written.at(type), kCent) << type;

  const ModuleOutput summary =
      modules.summarize_upload(valued.bytes, "ORDEMO_BRAE_activos_valorados.xlsx", console);
  const Workbook summary_file = xlsx::read_workbook_bytes(summary.bytes, "resumen.xlsx");
  ASSERT_EQ(summary.report.reconciliation.size(), 3u) << "module 1 writes only the three types";
  for (std::size_t t = 0; t < 3; ++t) {
    const Reconciliation& account = summary.report.reconciliation[t];
    const LevelTotals& levels = summary.report.level_totals[t];
    SCOPED_TRACE(account.type);
    EXPECT_EQ(levels.type, account.type);
    EXPECT_NEAR(account.valued, module1[account.type], kCent);
    EXPECT_NEAR(account.summarized, written_summary(summary_file, account.type), kCent);
    EXPECT_NEAR(levels.N1 + levels.N2 + levels.N3 + levels.N4, account.summarized, kCent);
    double left_out = 0;
    for (const LeftOut& part : account.left_out)
      left_out += part.value;
    EXPECT_NEAR(account.valued - account.summarized, left_out, kCent);
    EXPECT_FALSE(account.left_out.empty()) << "the examples leave value of every type out";
  }
  ASSERT_EQ(summary.report.sheet_year_totals.size(), 12u);
  EXPECT_EQ(summary.report.sheet_year_totals[0].by_year.front().first, "Año1");
}

}  // namespace
}  // namespace brae::shell
