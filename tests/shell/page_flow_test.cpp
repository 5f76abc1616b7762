// The page and its three flows over HTTP: setup, module 1 and module 2, with
// every flashed message and its category, the downloads, the store replaced by
// a second setup and kept by a failed one, and the upload folder after a summary.
#include <fstream>
#include <iterator>

#include "shell/runtime_store.hpp"
#include "shell_test_support.hpp"

namespace brae::shell::testing {
namespace {

constexpr const char* kSetupDoneMessage =
    "Insumos cargados correctamente. Ya puede usar los módulos.";
constexpr const char* kSetupNeededMessage =
    "Antes de ejecutar este módulo, cargue los insumos requeridos en la sección superior.";

// The fragment starts in the middle of the class attribute and includes the template's own line
// breaks and indentation, so a change to that markup breaks each test that looks for a message.
// The message is compared as it stands in the page, so callers pass it already HTML-escaped.
std::string flash_html(const std::string& category, const std::string& message) {
  return "alert alert-" + category + " alert-dismissible fade show\" role=\"alert\">\n    " +
         message + "\n";
}

bool shows_flash(const std::string& page, const std::string& category, const std::string& message) {
  return page.find(flash_html(category, message)) != std::string::npos;
}

//! The text as the page shows it, escaped by the templates.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '/':
        out += "&#x2F;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class PageFlow : public ::testing::Test {
 protected:
  // Must stay declared before the browser, whose initialiser reads the server's port; members are
  // built in the order of declaration.
  RunningServer server;
  BrowserClient browser{server.port};

  void load_inputs(const std::string& bra0_sheet = "formato4_UC_transformadores") {
    const std::string page = browser.page_after(browser.post_form(
        {bra0_part("BRA0_operador.xlsx", workbook_bytes({bra0_sheet})), listas_part()},
        "Guardar insumos requeridos"));
    ASSERT_TRUE(shows_flash(page, "success", kSetupDoneMessage)) << page;
  }
};

TEST_F(PageFlow, FirstPageShowsTheThreeFormsWithNoInputsAndNoMessage) {
  auto page = browser.get();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  for (const char* text : {
           "Cargue el archivo Excel con el BRA0 del OR",
           "Cargue el archivo Excel de Listas del BRA0 (trafos, casas de control, bahías y celdas)",
           "Guardar insumos requeridos",
           "Cargue el archivo Excel del inventario BRAE ajustado",
           "Calcular valoración",
           "Cargue el archivo Excel del inventario BRAE ajustado y revisado",
           "Generar resumen",
           "name=\"bra0_file\"",
           "name=\"listas_file\"",
           "name=\"brae_file\"",
           "name=\"brae_rev_file\"",
           "accept=\".xlsx",
           "/static/vendor/bootstrap.min.css",
           "/static/vendor/bootstrap.bundle.min.js",
           "data-setup-done=\"false\"",
       }) {
    EXPECT_NE(page->body.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(count_of(page->body, "name=\"csrf_token\""), 3u);
  EXPECT_EQ(count_of(page->body, "name=\"submit\""), 3u);
  EXPECT_EQ(page->body.find("alert-dismissible"), std::string::npos);
  const std::string cookie = page->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Lax"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("Path=/"), std::string::npos) << cookie;
  EXPECT_FALSE(fs::exists(server.upload_folder())) << "no upload folder before the first setup";
  // Steps 2 and 3 say why they wait; the page has one main heading.
  EXPECT_EQ(count_of(page->body, "data-step-ready=\"false\""), 2u);
  EXPECT_EQ(count_of(page->body, "Este paso espera a que se carguen los insumos del paso 1."), 2u);
  EXPECT_NE(page->body.find("Todavía no hay insumos cargados."), std::string::npos);
  EXPECT_EQ(count_of(page->body, "<h1"), 1u);
}

TEST_F(PageFlow, StaticFilesAreServedUnderStatic) {
  for (const char* path : {"/static/style.css", "/static/app.js", "/static/logo.svg"}) {
    auto file = browser.get(path);
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->status, 200) << path;
    EXPECT_FALSE(file->body.empty()) << path;
  }
  // Bootstrap is the system's own (Debian's libjs-bootstrap5), never a copy.
  const fs::path bootstrap = "/usr/share/javascript/bootstrap5";
  for (const auto& [url, file] :
       {std::pair{"/static/vendor/bootstrap.min.css", "css/bootstrap.min.css"},
        std::pair{"/static/vendor/bootstrap.bundle.min.js", "js/bootstrap.bundle.min.js"}}) {
    auto served = browser.get(url);
    ASSERT_TRUE(served) << url;
    EXPECT_EQ(served->status, 200) << url;
    // Read in binary and compared byte for byte, so the test needs the Bootstrap package installed
    // on the machine that runs it.
    std::ifstream in(bootstrap / file, std::ios::binary);
    EXPECT_EQ(served->body, std::string(std::istreambuf_iterator<char>(in), {})) << url;
  }
  auto missing = browser.get("/otra");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(PageFlow, ModulePostsBeforeSetupWarnAndReadNoFile) {
  static const struct {
    const char* field;
    const char* submit;
  } cases[] = {{"brae_file", "Calcular valoración"}, {"brae_rev_file", "Generar resumen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // The upload's name is acceptable but its content is no workbook. The answer must still be the
    // warning about the missing setup, not an error about the file.
    const std::string page = browser.page_after(
        browser.post_form({{c.field, "Operador_inventario.xlsx", "contenido"}}, c.submit));
    EXPECT_TRUE(shows_flash(page, "warning", kSetupNeededMessage)) << page;
    // The message is shown once: the next page has none.
    EXPECT_EQ(browser.get()->body.find("alert-dismissible"), std::string::npos);
  }
  // Neither computation may have run, so the sum of both counters is zero.
  EXPECT_EQ(server.calls.value_calls + server.calls.summarize_calls, 0);
}

TEST_F(PageFlow, SetupRefusesNamesThatAreNotXlsx) {
  // One name of each pair is wrong at a time: another extension, .xlsx not at the end, and a bare
  // "xlsx" without its dot.
  static const struct {
    const char* bra0;
    const char* listas;
  } cases[] = {
      {"BRA0.xlsm", "Listas.xlsx"}, {"BRA0.xlsx", "Listas.xlsx.bak"}, {"xlsx", "Listas.xlsx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bra0) + " / " + c.listas);
    const std::string page = browser.page_after(browser.post_form(
        {bra0_part(c.bra0), listas_part(c.listas)}, "Guardar insumos requeridos"));
    EXPECT_TRUE(shows_flash(page, "danger", "Ambos archivos deben ser .xlsx")) << page;
    EXPECT_NE(page.find("data-setup-done=\"false\""), std::string::npos);
  }
  // The names are checked before anything is written, so a refused setup does not even create the
  // folder.
  EXPECT_FALSE(fs::exists(server.upload_folder()));
}

TEST_F(PageFlow, SetupSavesBothFilesUnderTheirLastPathComponentAndLoadsThem) {
  const std::string page = browser.page_after(
      browser.post_form({bra0_part("../otra/BRA0.XLSX"), listas_part("..\\otra\\Listas.xlsx")},
                        "Guardar insumos requeridos"));
  EXPECT_TRUE(shows_flash(page, "success", kSetupDoneMessage)) << page;
  EXPECT_NE(page.find("data-setup-done=\"true\""), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(server.upload_folder() / "BRA0_BRA0.XLSX"));
  EXPECT_TRUE(fs::is_regular_file(server.upload_folder() / "LISTAS_Listas.xlsx"));
  EXPECT_FALSE(fs::exists(server.working_folder() / "otra"));

  const StoredUploads uploads = _ensure_runtime_store(*server.app)->uploads();
  EXPECT_EQ(uploads.bra0_path, (server.upload_folder() / "BRA0_BRA0.XLSX").string());
  EXPECT_EQ(uploads.listas_path, (server.upload_folder() / "LISTAS_Listas.xlsx").string());
  const StoredDataframes dataframes = _ensure_runtime_store(*server.app)->dataframes();
  ASSERT_TRUE(dataframes.bra0 && dataframes.listas);
  EXPECT_EQ(dataframes.bra0->sheet_names(),
            std::vector<std::string>{"formato4_UC_transformadores"});
  EXPECT_EQ(dataframes.listas->sheet_names(), std::vector<std::string>{"f4_UC_trafos"});
  // The files are known by their names and the digests of the bytes sent, for
  // the valued workbook's record of its inputs.
  EXPECT_EQ(dataframes.bra0_file.name, "BRA0.XLSX");
  EXPECT_EQ(dataframes.bra0_file.sha256_hex, reference::sha256_hex(bra0_part().data));
  EXPECT_EQ(dataframes.listas_file.name, "Listas.xlsx");
  EXPECT_EQ(dataframes.listas_file.sha256_hex, reference::sha256_hex(listas_part().data));
}

TEST_F(PageFlow, SecondSetupReplacesBothWorkbooksAndFailedSetupKeepsThem) {
  load_inputs("formato2_basicaSE");
  browser.page_after(
      browser.post_form({bra0_part("Otro_BRA0.xlsx", workbook_bytes({"formato3_basicaLineas"})),
                         listas_part("Otras_listas.xlsx", workbook_bytes({"CasasControl"}))},
                        "Guardar insumos requeridos"));
  StoredDataframes dataframes = _ensure_runtime_store(*server.app)->dataframes();
  EXPECT_EQ(dataframes.bra0->sheet_names(), std::vector<std::string>{"formato3_basicaLineas"});
  EXPECT_EQ(dataframes.listas->sheet_names(), std::vector<std::string>{"CasasControl"});

  // A BRA0 that is not a workbook: the error is flashed, both files stay saved
  // and the inputs loaded before stay loaded.
  const std::string page = browser.page_after(browser.post_form(
      {bra0_part("Roto.xlsx", "esto no es un libro"), listas_part("Listas_nuevas.xlsx")},
      "Guardar insumos requeridos"));
  EXPECT_NE(page.find("alert alert-danger"), std::string::npos) << page;
  EXPECT_NE(page.find("Error al procesar archivos: "), std::string::npos) << page;
  EXPECT_NE(page.find("data-setup-done=\"true\""), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(server.upload_folder() / "BRA0_Roto.xlsx"));
  EXPECT_TRUE(fs::is_regular_file(server.upload_folder() / "LISTAS_Listas_nuevas.xlsx"));
  dataframes = _ensure_runtime_store(*server.app)->dataframes();
  EXPECT_EQ(dataframes.bra0->sheet_names(), std::vector<std::string>{"formato3_basicaLineas"});
  EXPECT_NE(server.console.text().find("Error al procesar archivos"), std::string::npos);

  // The valuation is handed the loaded pair.
  auto download = browser.post_form({{"brae_file", "OR1_inventario.xlsx", "x"}});
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  ASSERT_TRUE(server.calls.last_bra0);
  EXPECT_EQ(server.calls.last_bra0->sheet_names(),
            std::vector<std::string>{"formato3_basicaLineas"});
  EXPECT_EQ(server.calls.last_listas->sheet_names(), std::vector<std::string>{"CasasControl"});
  EXPECT_EQ(server.calls.last_bra0_file.name, "Otro_BRA0.xlsx");
  EXPECT_EQ(server.calls.last_bra0_file.sha256_hex,
            reference::sha256_hex(workbook_bytes({"formato3_basicaLineas"})));
  EXPECT_EQ(server.calls.last_listas_file.name, "Otras_listas.xlsx");
}

// Files of the wrong kind, or given in each other's place, are refused before
// they replace anything: the inputs loaded before stay loaded.
TEST_F(PageFlow, SetupRefusesWorkbooksOfTheWrongKindAndKeepsTheInputsLoaded) {
  load_inputs();
  const std::string bra0_lacks =
      "el archivo \"BRA0_nuevo.xlsx\" cargado como BRA0 no tiene ninguna hoja \"formato…\" "
      "(como \"formato4_UC_transformadores\")";
  const std::string listas_lacks =
      "el archivo \"Listas_nuevas.xlsx\" cargado como Listas no tiene ninguna de las hojas "
      "\"f4_UC_trafos\", \"CasasControl\" y \"Bh y Ce en operacion\"";
  const struct {
    const char* what;
    std::vector<std::string> bra0_sheets, listas_sheets;
    std::string reason;
  } cases[] = {
      {"swapped",
       {"f4_UC_trafos", "CasasControl"},
       {"formato6_UC_SE"},
       "Los archivos parecen intercambiados: " + bra0_lacks +
           ": tiene las hojas de un libro de Listas; " + listas_lacks +
           ": tiene hojas \"formato…\" de un BRA0."},
      {"a one-sheet BRA0", {"Hoja1"}, {"CasasControl"}, "E" + bra0_lacks.substr(1) + "."},
      {"a BRA0 given as Listas too",
       {"formato6_UC_SE"},
       {"formato6_UC_SE"},
       "E" + listas_lacks.substr(1) + ": tiene hojas \"formato…\" de un BRA0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = browser.page_after(
        browser.post_form({bra0_part("BRA0_nuevo.xlsx", workbook_bytes(c.bra0_sheets)),
                           listas_part("Listas_nuevas.xlsx", workbook_bytes(c.listas_sheets))},
                          "Guardar insumos requeridos"));
    EXPECT_TRUE(shows_flash(page, "danger", shown("Error al procesar archivos: " + c.reason)))
        << page;
    EXPECT_FALSE(shows_flash(page, "success", kSetupDoneMessage));
    EXPECT_NE(page.find(">Paso 1 · Insumos de referencia · archivos &quot;BRA0_nuevo.xlsx&quot; y "
                        "&quot;Listas_nuevas.xlsx&quot;</div>"),
              std::string::npos);
    const StoredDataframes dataframes = _ensure_runtime_store(*server.app)->dataframes();
    EXPECT_EQ(dataframes.bra0_file.name, "BRA0_operador.xlsx");
    EXPECT_NE(page.find(">BRA0_operador.xlsx<"), std::string::npos)
        << "the page shows the kept file";
  }
}

// What the modules will read and the files lack is told at once, each item with
// the step that will fail; the page keeps showing what is loaded.
TEST_F(PageFlow, SetupWarnsOfWhatTheModulesWillMissAndThePageShowsWhatIsLoaded) {
  Workbook bra0;
  Table lines("formato7_UC_lineas", {"IUA", "Año entrada operación"});
  lines.add_row({Cell("L1"), Cell(std::int64_t{2018})});
  lines.add_row({Cell("L2"), Cell(std::int64_t{2010})});
  bra0.add("formato7_UC_lineas", std::move(lines));
  const std::string page = browser.page_after(browser.post_form(
      {bra0_part("BRA0_operador.xlsx", xlsx::write_workbook(bra0)),
       listas_part("Listas_operador.xlsx",
                   workbook_bytes({"f4_UC_trafos", "CasasControl", "Bh y Ce en operacion"}))},
      "Guardar insumos requeridos"));
  EXPECT_TRUE(shows_flash(page, "success", kSetupDoneMessage)) << page;
  for (const std::string& item : {
           std::string("\"BRA0_operador.xlsx\", hoja \"formato4_UC_transformadores\" (falta la "
                       "hoja): fallará el cruce BRAFO de la hoja "
                       "\"formato4_UC_transformadores\" (módulo 1)"),
           std::string("\"BRA0_operador.xlsx\", hoja \"formato7_UC_lineas\" sin las columnas "
                       "\"Tipo Inventario\", \"Tipo inversión\", \"IUL\" y \"Factor44\": "
                       "fallará el cruce BRAFO de la hoja \"formato7_UC_lineas\" (módulo 1)"),
           std::string("\"Listas_operador.xlsx\", hoja \"CasasControl\" sin las columnas "
                       "\"IUS\" y \"Año entrada operación\": fallará el área de las casas de "
                       "control de la hoja \"formato6_UC_SE\" (módulo 1)"),
       }) {
    SCOPED_TRACE(item);
    const std::string at_the_top =
        "alert alert-warning alert-dismissible fade show\" "
        "role=\"alert\">\n    A los insumos les falta";
    const std::size_t warning = page.find(at_the_top);
    ASSERT_NE(warning, std::string::npos) << page;
    EXPECT_NE(page.find(shown(item), warning), std::string::npos);
    EXPECT_NE(page.find("<li>" + shown(item) + "</li>"), std::string::npos) << "listed by step 1";
  }
  for (const char* text : {
           "<span class=\"loaded-bra0\">BRA0_operador.xlsx</span>",
           "<span class=\"loaded-base-year\">2018</span>",
           "loaded-listas\">Listas_operador.xlsx</dd>",
           "<summary>Hojas de BRA0_operador.xlsx (1)</summary>",
           "<tr><td>formato7_UC_lineas</td><td class=\"text-end\">2</td></tr>",
           "<summary>Hojas de Listas_operador.xlsx (3)</summary>",
           "data-step-ready=\"true\"",
       }) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(page.find("step-locked"), std::string::npos);
  EXPECT_NE(page.find("loaded-time\">"), std::string::npos);
}

TEST_F(PageFlow, ModuleDownloadsCarryTheNameAndMediaType) {
  load_inputs();
  // The download takes the part of the upload's name before the underscore and adds the module's
  // ending: "OR_revisado.xlsx" gives "OR_resumen_valoraciones.xlsx". A name without an underscore
  // is kept whole, extension included, as "inventario.xlsx" shows.
  static const struct {
    const char* field;
    const char* upload_name;
    const char* disposition;
    const char* body_prefix;
  } cases[] = {
      {"brae_file", "Operador_inventario.xlsx",
       "attachment; filename=\"Operador_BRAE_activos_valorados.xlsx\"", "valorado:"},
      {"brae_rev_file", "inventario.xlsx",
       "attachment; filename=\"inventario.xlsx_resumen_valoraciones.xlsx\"", "resumen:"},
      {"brae_file", "Compañía_inventario.xlsx",
       "attachment; filename=\"Compa____a_BRAE_activos_valorados.xlsx\"; "
       // The test client percent-decodes header values; the bytes sent,
       // %C3%B1%C3%AD, are checked in AttachmentDisposition.
       "filename*=UTF-8''Compañía_BRAE_activos_valorados.xlsx",
       "valorado:"},
      // Folders in the sent name never reach the download name.
      {"brae_file", "../../otra/OR_inventario.xlsx",
       "attachment; filename=\"OR_BRAE_activos_valorados.xlsx\"", "valorado:"},
      {"brae_rev_file", "C:\\datos\\OR_revisado.xlsx",
       "attachment; filename=\"OR_resumen_valoraciones.xlsx\"", "resumen:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upload_name);
    // Both modules are posted with the same default submit text, so it is the name of the file
    // field that picks the module.
    auto result = browser.post_form({{c.field, c.upload_name, "bytes del inventario"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // A name beyond ASCII is sent twice: a plain form with one underscore per byte, and the exact
    // name in filename*. The ñ and the í take two bytes each in UTF-8, hence the four underscores
    // in "Compa____a".
    EXPECT_EQ(result->get_header_value("Content-Disposition"), c.disposition);
    EXPECT_EQ(result->body, std::string(c.body_prefix) + "bytes del inventario");
  }
}

TEST_F(PageFlow, ModuleRefusesANameThatIsNotXlsx) {
  // With the inputs loaded, the refusal can only come from the file name and not from a missing
  // setup.
  load_inputs();
  const std::string page =
      browser.page_after(browser.post_form({{"brae_file", "Operador_inventario.xlsm", "x"}}));
  EXPECT_TRUE(shows_flash(page, "danger", "El archivo debe ser .xlsx")) << page;
  EXPECT_EQ(server.calls.value_calls, 0);
}

TEST_F(PageFlow, ModuleErrorIsFlashedEscapedAndPrintedWithItsCause) {
  load_inputs();
  server.calls.fail_with = "la hoja <formato2_basicaSE> falta";
  const std::string page =
      browser.page_after(browser.post_form({{"brae_rev_file", "OR_inventario.xlsx", "x"}}));
  EXPECT_TRUE(shows_flash(page, "danger",
                          "Error al generar el archivo: la hoja &lt;formato2_basicaSE&gt; falta"))
      << page;
  EXPECT_EQ(page.find("<formato2_basicaSE>"), std::string::npos);
  // The message says which form and file it is about.
  EXPECT_NE(page.find("aria-label=\"Cerrar\"></button>\n    <div class=\"small mt-1 flash-source\">"
                      "Paso 3 · Módulo 2 · archivo "
                      "&quot;OR_inventario.xlsx&quot;</div>"),
            std::string::npos)
      << page;
  EXPECT_NE(server.console.text().find("la hoja <formato2_basicaSE> falta"), std::string::npos);
}

TEST_F(PageFlow, TheProgramsValuationReportsAnUnreadableUploadThroughTheFailurePath) {
  RunningServer with_program_modules(default_module_computations());
  BrowserClient client(with_program_modules.port);
  client.page_after(client.post_form({bra0_part(), listas_part()}, "Guardar insumos requeridos"));
  const std::string page =
      client.page_after(client.post_form({{"brae_file", "OR_inventario.xlsx", "x"}}));
  // "x" is no workbook, so the real valuation fails while reading it. Only the fixed start of the
  // message is checked, as the rest depends on the reader.
  EXPECT_NE(page.find("alert alert-danger"), std::string::npos) << page;
  EXPECT_NE(page.find("Error al generar el archivo: "), std::string::npos) << page;
}

TEST_F(PageFlow, AnErrorThatEscapesTheHandlerIs500AndTheServerGoesOn) {
  ModuleComputations modules = server.calls.computations();
  modules.summarize_upload = [](std::string_view, const std::string&,
                                std::ostream&) -> std::string {
    throw 42;  // not an exception the failure path takes
  };
  RunningServer failing(modules);
  BrowserClient client(failing.port);
  client.page_after(client.post_form({bra0_part(), listas_part()}, "Guardar insumos requeridos"));
  auto result = client.post_form({{"brae_rev_file", "OR_revisado.xlsx", "x"}});
  ASSERT_TRUE(result);
  // Nothing turns this into a message on the page, so the client gets a plain 500; the request
  // after it shows that the process survived.
  EXPECT_EQ(result->status, 500);
  auto page = client.get();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST_F(PageFlow, MemoryRunningOutFailsThatRequestNamingItsFileAndTheServerGoesOn) {
  ModuleComputations modules = server.calls.computations();
  // Throws what a failed allocation would throw, without using up any memory.
  modules.value_upload = [](std::string_view, const std::string&, const valuation::ReferenceInputs&,
                            const reference::Catalogues&,
                            std::ostream&) -> std::string { throw std::bad_alloc(); };
  RunningServer failing(modules);
  BrowserClient client(failing.port);
  client.page_after(client.post_form({bra0_part(), listas_part()}, "Guardar insumos requeridos"));
  const std::string page =
      client.page_after(client.post_form({{"brae_file", "OR_inventario.xlsx", "x"}}));
  // std::bad_alloc says nothing about the upload, so the handler has to add the file's name
  // itself. The quotes around it appear escaped in the page.
  EXPECT_TRUE(shows_flash(page, "danger",
                          "Error al generar el archivo: memoria insuficiente para procesar "
                          "&quot;OR_inventario.xlsx&quot;"))
      << page;
  // The other module still answers on the same server, with the inputs loaded before the failure.
  auto summary = client.post_form({{"brae_rev_file", "OR_revisado.xlsx", "x"}});
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->status, 200);
}

TEST_F(PageFlow, PostThatNoFormTakesShowsThePageWithTheFieldErrors) {
  // An empty name with no content is what a browser sends for a file field left blank, so no form
  // counts as filled in.
  auto result = browser.post_form({{"brae_file", "", ""}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  // Four, because each file field of the three forms shows the error: two in the setup and one in
  // each module. The errors are in this very answer, not in a page fetched afterwards.
  EXPECT_EQ(count_of(result->body, "Este campo es obligatorio."), 4u) << result->body;
  EXPECT_EQ(result->body.find("alert-dismissible"), std::string::npos);
  EXPECT_EQ(server.calls.value_calls, 0);
}

TEST_F(PageFlow, SetupFieldsWinOverModuleFieldsInOnePost) {
  // All the fields are valid, so only the order in which the forms are tried decides; the
  // inventory is left unprocessed.
  const std::string page = browser.page_after(
      browser.post_form({bra0_part(), listas_part(), {"brae_file", "OR_inventario.xlsx", "x"}}));
  EXPECT_TRUE(shows_flash(page, "success", kSetupDoneMessage)) << page;
  EXPECT_EQ(server.calls.value_calls, 0);
}

// The clean-up walks the program's data folder only: a folder of the scratch
// folder's name in the folder the program was started from (perhaps the user's
// home) is none of the program's and stays.
TEST_F(PageFlow, SummaryEmptiesTheUploadFolderAndRemovesScratchFoldersOfItsDataFolderOnly) {
  load_inputs();
  const fs::path kept = server.upload_folder() / "subcarpeta";
  fs::create_directories(kept);
  std::ofstream(kept / "dentro.txt") << "se queda";
  const fs::path scratch = server.data_folder() / "a" / "b" / "valorador_cache";
  fs::create_directories(scratch);
  std::ofstream(scratch / "temporal.tmp") << "se borra";
  const fs::path users_own = server.working_folder() / "c" / "valorador_cache";
  fs::create_directories(users_own);
  std::ofstream(users_own / "del_usuario.txt") << "se queda";

  auto result = browser.post_form({{"brae_rev_file", "OR_revisado.xlsx", "x"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Disposition"),
            "attachment; filename=\"OR_resumen_valoraciones.xlsx\"");

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(server.upload_folder())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"subcarpeta"});
  EXPECT_TRUE(fs::exists(kept / "dentro.txt"));
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::exists(server.data_folder() / "a" / "b"));
  EXPECT_TRUE(fs::exists(users_own / "del_usuario.txt"));

  // The store still holds both workbooks: module 1 works without a new setup.
  auto valued = browser.post_form({{"brae_file", "OR_inventario.xlsx", "x"}});
  ASSERT_TRUE(valued);
  EXPECT_EQ(valued->status, 200);
  EXPECT_EQ(server.calls.last_bra0->sheet_names(),
            std::vector<std::string>{"formato4_UC_transformadores"});
}

TEST_F(PageFlow, SummaryWithoutItsUploadFolderSendsNoDownload) {
  load_inputs();
  // Takes away the folder that the clean-up after a summary expects; clear_upload_folder throws
  // when it is missing.
  fs::remove_all(server.upload_folder());
  const std::string page =
      browser.page_after(browser.post_form({{"brae_rev_file", "OR_revisado.xlsx", "x"}}));
  // The clean-up is part of the request: when it fails, the user gets the error message instead of
  // the summary, even though the computation itself had nothing wrong.
  EXPECT_NE(page.find("Error al generar el archivo: "), std::string::npos) << page;
}

}  // namespace
}  // namespace brae::shell::testing
