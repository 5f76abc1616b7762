// GET /informe over HTTP: the last run's report of the browser that ran it, as
// JSON; none before a run, for another browser or a cookie that does not
// verify; replaced by the next run, kept through a failed one. With the
// program's own modules on examples/, the warnings of the report are the
// "Advertencia" lines the console printed, and the summary's reconciliation is
// there.
#include <fstream>
#include <iterator>

#include "reference/catalogues.hpp"
#include "shell_test_support.hpp"

namespace brae::shell::testing {
namespace {

//! Module computations that print a few lines and answer a report's totals.
ModuleComputations reporting_modules(ModuleCalls& calls) {
  ModuleComputations modules = calls.computations();
  const auto value = modules.value_upload;
  modules.value_upload = [value](std::string upload, const std::string& file_name,
                                 const valuation::ReferenceInputs& inputs,
                                 const reference::Catalogues& catalogues, std::ostream& out) {
    out << "Inicia ejecución de módulo 1 -->" << std::endl;
    out << "Advertencia: 2 valores no numéricos" << std::endl;
    ModuleOutput output = value(std::move(upload), file_name, inputs, catalogues, out);
    out << "Se han procesado todas las hojas del archivo. Guardando..." << std::endl;
    output.report.sheet_totals = {{"formato5_UC_compensaciones", 3, 1.5, 0, 0}};
    return output;
  };
  const auto summarize = modules.summarize_upload;
  modules.summarize_upload = [summarize](std::string upload, const std::string& file_name,
                                         std::ostream& out) {
    out << "Inicia ejecución de módulo 2 -->" << std::endl;
    ModuleOutput output = summarize(std::move(upload), file_name, out);
    output.report.level_totals = {{"INVA", 1, 0, 0, 0}};
    output.report.reconciliation = {{"INVA", 1, 1, {}}};
    return output;
  };
  return modules;
}

class ReportRoute : public ::testing::Test {
 protected:
  ModuleCalls calls;
  RunningServer server{reporting_modules(calls)};
  BrowserClient browser{server.port};

  void load_inputs() {
    browser.page_after(
        browser.post_form({bra0_part(), listas_part()}, "Guardar insumos requeridos"));
  }
  httplib::Result run_module1(const std::string& file_name = "OR_año_ñ.xlsx") {
    return browser.post_form({{"brae_file", file_name, "inventario"}});
  }
};

TEST_F(ReportRoute, BeforeAnyRunThereIsNoReport) {
  browser.get();
  const auto report = browser.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 404);
  EXPECT_NE(report->body.find("Sin informe"), std::string::npos) << report->body;
}

TEST_F(ReportRoute, TheLastRunOfThisBrowserIsItsReportAndTheNextRunReplacesIt) {
  load_inputs();
  const auto download = run_module1();
  ASSERT_TRUE(download);
  ASSERT_EQ(download->status, 200);

  auto report = browser.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
  EXPECT_EQ(report->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(report->get_header_value("Cache-Control"), "no-store");
  for (const char* part : {
           "{\"modulo\":1,\"archivo\":\"OR_año_ñ.xlsx\",\"hora\":\"",
           "\"lineas\":[\"Inicia ejecución de módulo 1 -->\",\"Advertencia: 2 valores no "
           "numéricos\",\"Se han procesado todas las hojas del archivo. Guardando...\"],"
           "\"advertencias\":[\"Advertencia: 2 valores no numéricos\"],"
           "\"totales\":{\"formato5_UC_compensaciones\":{\"filas\":3,\"INVA\":1.5,\"INVTR\":0,"
           "\"BRAFO\":0}}}",
       }) {
    EXPECT_NE(report->body.find(part), std::string::npos) << part << "\n" << report->body;
  }
  EXPECT_EQ(report->body.find("conciliacion"), std::string::npos);

  const auto summary = browser.post_form({{"brae_rev_file", "OR_revisado.xlsx", "valorado"}});
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->status, 200);
  report = browser.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_NE(report->body.find("{\"modulo\":2,\"archivo\":\"OR_revisado.xlsx\""), std::string::npos);
  EXPECT_NE(report->body.find("\"conciliacion\":{\"INVA\":{\"valorado\":1,\"resumido\":1,"
                              "\"fuera\":[]}}}"),
            std::string::npos)
      << report->body;
}

TEST_F(ReportRoute, AnotherBrowserOrACookieThatDoesNotVerifyGetsNone) {
  load_inputs();
  ASSERT_TRUE(run_module1());
  BrowserClient other(server.port);
  other.get();
  auto report = other.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 404);

  BrowserClient forger(server.port);
  std::string cookie = browser.cookie();
  char& signed_byte = cookie[cookie.find('.') + 1];
  signed_byte = signed_byte == 'A' ? 'B' : 'A';
  forger.set_cookie(cookie);
  report = forger.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 404);

  report = browser.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
}

TEST_F(ReportRoute, AFailedRunLeavesTheEarlierReport) {
  load_inputs();
  ASSERT_TRUE(run_module1("OR_primero.xlsx"));
  calls.fail_with = "fallo";
  browser.page_after(run_module1("OR_segundo.xlsx"));
  const auto report = browser.get("/informe");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 200);
  EXPECT_NE(report->body.find("\"archivo\":\"OR_primero.xlsx\""), std::string::npos);
}

// The same report as the page shows it: a part to put under the module's form,
// or a page of its own; only for the browser that ran the module.
TEST_F(ReportRoute, TheReportAsThePageShowsItIsTheSameBrowsersOnly) {
  browser.get();
  auto none = browser.get("/informe/ver");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  EXPECT_NE(none->body.find("Sin informe"), std::string::npos);

  load_inputs();
  ASSERT_TRUE(run_module1());
  const auto part = browser.get("/informe/ver?fragmento=1");
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 200);
  EXPECT_EQ(part->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(part->get_header_value("Cache-Control"), "no-store");
  EXPECT_EQ(part->body.find("<html"), std::string::npos) << "a part of the page";
  for (const char* text :
       {"Informe del módulo 1", "OR_año_ñ.xlsx", "<span class=\"report-warning-count\">1</span>",
        "<li>Advertencia: 2 valores no numéricos</li>",
        "<th scope=\"row\">formato5_UC_compensaciones</th>"}) {
    EXPECT_NE(part->body.find(text), std::string::npos) << text;
  }
  const auto page = browser.get("/informe/ver");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<html lang=\"es\">"), std::string::npos);
  EXPECT_EQ(count_of(page->body, "<h1"), 1u);
  EXPECT_NE(page->body.find("Volver a la página"), std::string::npos);

  BrowserClient other(server.port);
  other.get();
  const auto others = other.get("/informe/ver?fragmento=1");
  ASSERT_TRUE(others);
  EXPECT_EQ(others->status, 404);
}

std::string example_bytes(const std::string& name) {
  std::ifstream in(fs::path(BRAE_SOURCE_DIR) / "examples" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t warning_lines(const std::string& console) {
  return count_of("\n" + console, "\nAdvertencia");
}

TEST(ReportRouteWithTheProgramsModules, TheExamplesReportTheirWarningsAndTheReconciliation) {
  RunningServer server(default_module_computations());
  server.app->catalogues =
      reference::load_catalogues(fs::path(BRAE_SOURCE_DIR) / "app" / "aux_files");
  BrowserClient browser(server.port);
  browser.page_after(browser.post_form({bra0_part("BRA0.xlsx", example_bytes("BRA0.xlsx")),
                                        listas_part("Listas.xlsx", example_bytes("Listas.xlsx"))},
                                       "Guardar insumos requeridos"));
  const std::size_t warnings_before = warning_lines(server.console.text());
  const auto valued = browser.post_form(
      {{"brae_file", "ORDEMO_inventario_BRAE.xlsx", example_bytes("ORDEMO_inventario_BRAE.xlsx")}});
  ASSERT_TRUE(valued);
  ASSERT_EQ(valued->status, 200) << server.console.text();
  const std::size_t printed = warning_lines(server.console.text()) - warnings_before;
  ASSERT_GT(printed, 0u);

  auto report = browser.get("/informe");
  ASSERT_TRUE(report);
  ASSERT_EQ(report->status, 200);
  const std::string& json = report->body;
  const std::size_t warnings_at = json.find("\"advertencias\":[");
  const std::size_t totals_at = json.find("\"totales\":{\"formato4_UC_transformadores\":{");
  ASSERT_NE(warnings_at, std::string::npos);
  ASSERT_NE(totals_at, std::string::npos);
  // Each warning line once among the lines and once among the warnings.
  EXPECT_EQ(count_of(json.substr(warnings_at, totals_at - warnings_at), "\"Advertencia"), printed);
  EXPECT_EQ(count_of(json.substr(0, warnings_at), "\"Advertencia"), printed);

  const auto summary =
      browser.post_form({{"brae_rev_file", "ORDEMO_BRAE_activos_valorados.xlsx", valued->body}});
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->status, 200);
  report = browser.get("/informe");
  ASSERT_TRUE(report);
  for (const char* part :
       {"\"modulo\":2",
        "\"totales\":{\"INVA\":{\"N1\":", "\"conciliacion\":{\"INVA\":{\"valorado\":",
        "{\"motivo\":\"nivel (\\\"NT\\\") fuera de 1 a 4 o vacío\",\"valor\":"}) {
    EXPECT_NE(report->body.find(part), std::string::npos) << part << "\n" << report->body;
  }
}

}  // namespace
}  // namespace brae::shell::testing
