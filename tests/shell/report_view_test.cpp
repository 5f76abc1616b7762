// The report as the page shows it, from a report built by hand: warnings and
// their count, totals in Spanish form with their exact values, the amount left
// out of the summary highlighted only when it is not zero, one chart per
// summary sheet on a common scale, and every text escaped.
#include "shell/report_view.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "shell/spanish_number.hpp"
#include "shell_test_support.hpp"

namespace brae::shell::testing {
namespace {

const fs::path kTemplates = fs::path(BRAE_SOURCE_DIR) / "app" / "templates";

RunReport module1_report() {
  RunReport report;
  report.module = 1;
  report.file = "OR<demo>_inventario.xlsx";
  report.time = "2027-01-04T13:05:07+00:00";
  report.version = "1.2.3";
  report.lines = {
      "Inicia ejecución de módulo 1 -->", "Hoja a procesar -----> formato6_UC_SE",
      "Advertencia: 70 valores no numéricos encontrados en la columna AreaReconocida, de "
      "la hoja formato6_UC_SE.",
      "Advertencia: 2 valores no numéricos encontrados en la columna RPP, de la hoja "
      "formato6_UC_SE."};
  report.warnings = {report.lines[2], report.lines[3]};
  report.sheet_totals = {{"formato6_UC_SE", 1234, 1234567.891, 0, -0.004}};
  report.output_file = "OR_BRAE_activos_valorados.xlsx";
  report.output_sheets = {{"formato6_UC_SE", 1234}};
  report.seconds = 2.4;
  return report;
}

TEST(ReportView, Module1ShowsItsWarningsCountedAndItsTotalsInSpanishForm) {
  const std::string html = render_report_fragment(kTemplates, module1_report());
  EXPECT_NE(html.find("<span class=\"report-warning-count\">2</span>"), std::string::npos) << html;
  EXPECT_EQ(count_of(html, "<li>Advertencia: "), 2u);
  EXPECT_NE(html.find("OR&lt;demo&gt;_inventario.xlsx"), std::string::npos);
  EXPECT_EQ(html.find("<demo>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">formato6_UC_SE</th><td class=\"text-end\">1.234</td>"
                      "<td class=\"text-end\" data-value=\"1234567.891\">1.234.567,89</td>"),
            std::string::npos)
      << html;
  // A total that rounds to zero shows no sign, and keeps its exact value.
  EXPECT_NE(html.find("data-value=\"-0.004\">0,00</td>"), std::string::npos);
  EXPECT_NE(html.find(" · 04&#x2F;01&#x2F;2027 13:05:07 · versión 1.2.3 · 2,40 s</p>"),
            std::string::npos)
      << "the time as the page writes it, the elapsed time with a decimal comma";
  // Nothing of module 2's report, and no heading above the page's own levels.
  EXPECT_EQ(html.find("report-reconciliation"), std::string::npos);
  EXPECT_EQ(html.find("<h1"), std::string::npos);
  EXPECT_EQ(html.find("<h2"), std::string::npos);
  // On a page of its own the report has the page's one main heading.
  const std::string page = render_report_page(kTemplates, module1_report());
  EXPECT_EQ(count_of(page, "<h1"), 1u);
  EXPECT_NE(page.find("<title>Informe del módulo 1 · Valorador BRAE</title>"), std::string::npos);
}

RunReport module2_report() {
  RunReport report;
  report.module = 2;
  report.file = "OR_revisado.xlsx";
  report.level_totals = {{"INVA", 10.5, 0, 0, 2}};
  report.reconciliation = {
      {"INVA", 100.25, 100.25, {}},
      {"INVTR",
       50,
       40,
       {{"nivel fuera de 1 a 4 o vacío", 7.5, 3}, {"año fuera de las tablas", 2.5, 1}}},
  };
  for (const char* type : {"INVA", "INVTR", "BRAFO"}) {
    for (int level = 1; level <= 4; ++level) {
      SheetYearTotals sheet{std::string(type) + "_N" + std::to_string(level), {}};
      for (int year = 1; year <= 7; ++year) {
        sheet.by_year.emplace_back("Año" + std::to_string(year), year == 3 && level == 1 ? 80 : 20);
      }
      report.sheet_year_totals.push_back(std::move(sheet));
    }
  }
  return report;
}

TEST(ReportView, Module2ShowsTheReconciliationWithWhatIsLeftOutHighlightedWhenNotZero) {
  const std::string html = render_report_fragment(kTemplates, module2_report());
  const std::string inva =
      html.substr(html.find("data-type=\"INVA\""),
                  html.find("data-type=\"INVTR\"") - html.find("data-type=\"INVA\""));
  const std::string invtr = html.substr(html.find("data-type=\"INVTR\""));
  EXPECT_EQ(inva.find("table-warning"), std::string::npos) << inva;
  EXPECT_NE(inva.find("reconciliation-left-out\" data-value=\"0\">0,00"), std::string::npos)
      << inva;
  EXPECT_NE(invtr.find("<tr class=\"table-warning\"><th scope=\"row\">INVTR: fuera del resumen</th>"
                       "<td class=\"text-end reconciliation-left-out left-out-amount\" "
                       "data-value=\"10\">10,00</td>"),
            std::string::npos)
      << invtr;
  EXPECT_EQ(count_of(invtr, "class=\"reconciliation-part\""), 2u);
  EXPECT_NE(invtr.find("año fuera de las tablas</td><td class=\"text-end\" data-value=\"2.5\">2,50"
                       "</td><td class=\"text-end\">1</td>"),
            std::string::npos);
}

TEST(ReportView, Module2ChartsEachSummarySheetOnOneScale) {
  const std::string html = render_report_fragment(kTemplates, module2_report());
  EXPECT_EQ(count_of(html, "<svg "), 12u);
  EXPECT_EQ(count_of(html, "<rect class=\"chart-bar\""), 84u);
  EXPECT_NE(html.find("<strong>INVA_N1</strong>: 200,00"), std::string::npos);
  // The largest yearly total fills the plot; the others take their share of it.
  std::vector<double> heights;
  const std::regex bar(
      "<rect class=\"chart-bar\" x=\"[^\"]*\" y=\"[^\"]*\" width=\"[^\"]*\" "
      "height=\"([^\"]*)\"><title>([^<]*)</title>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), bar); it != std::sregex_iterator();
       ++it) {
    heights.push_back(std::stod((*it)[1]));
  }
  ASSERT_EQ(heights.size(), 84u);
  const double tallest = *std::max_element(heights.begin(), heights.end());
  EXPECT_GT(tallest, 0);
  EXPECT_EQ(heights[2], tallest) << "Año3 of INVA_N1";
  EXPECT_DOUBLE_EQ(heights[0], tallest / 4);
  EXPECT_NE(html.find("<title>Año3: 80,00</title>"), std::string::npos);
}

TEST(SpanishNumber, MarksThousandsWithPointsAndDecimalsWithAComma) {
  const struct {
    double value;
    int decimals;
    const char* shown;
  } cases[] = {
      {0, 2, "0,00"},
      {999.994, 2, "999,99"},
      {999.996, 2, "1.000,00"},
      {-1234567.5, 2, "-1.234.567,50"},
      {-0.001, 2, "0,00"},
      {150, 0, "150"},
      {1e21, 0, "1.000.000.000.000.000.000.000"},
      {2.25, 1, "2,2"},
      {std::numeric_limits<double>::infinity(), 2, "no finito"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "no finito"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spanish_number(c.value, c.decimals), c.shown) << c.value;
  }
  EXPECT_EQ(spanish_count(0), "0");
  EXPECT_EQ(spanish_count(1234), "1.234");
  EXPECT_EQ(spanish_count(-1000000), "-1.000.000");
  EXPECT_EQ(spanish_count(std::numeric_limits<std::int64_t>::min()), "-9.223.372.036.854.775.808");
}

}  // namespace
}  // namespace brae::shell::testing
