// Small uploads that once asked for gigabytes, posted to the running server:
// a 5 KB workbook of twelve sparse sheets (A1 and CQ1048576 each) as a setup
// and as each module's upload, and an inventory whose n BRAFO and n INVA rows
// share an identifier the BRA0 lacks (n x n rows in the cross-reference). Each
// ends in its Spanish message before the memory is taken, the server goes on
// with the inputs of the last good setup, and the process stays far below 2 GB.
#include <sys/resource.h>

#include "reference/parameters.hpp"
#include "robustness/live_app.hpp"
#include "xlsx/writer.hpp"
#include "xlsx/zip_fixture.hpp"

namespace brae::robustness {
namespace {

// Identifier rows repeat on both sides: 1025 x 1025 rows, one row past a sheet's.
constexpr std::size_t kRepeats = 1025;
constexpr const char* kRepeatedIdentifier = "IUA-REPETIDO";

// The inventory with kRepeats BRAFO and kRepeats INVA rows of compensations
// sharing kRepeatedIdentifier, which the BRA0 lacks.
std::string inventory_with_repeated_identifier(const std::string& inventory) {
  Workbook book = xlsx::read_workbook_bytes(inventory, "inventario.xlsx");
  Table& sheet = book.sheet("formato5_UC_compensaciones");
  std::vector<Cell> row;
  for (std::size_t c = 0; c < sheet.width(); ++c)
    row.push_back(sheet.column(c)[0]);
  row[sheet.position("IUA ajustado")] = Cell(kRepeatedIdentifier);
  for (const char* type : {"BRAFO", "INVA"}) {
    row[sheet.position("Tipo Inventario")] = Cell(type);
    for (std::size_t i = 0; i < kRepeats; ++i)
      sheet.add_row(row);
  }
  return xlsx::write_workbook(book);
}

// A text as the page shows it, HTML-escaped.
std::string as_shown(std::string text) {
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at))
    text.replace(at, 1, "&quot;");
  return text;
}

std::string twelve_sparse_sheets() {
  std::vector<std::string> sheets = {"formato1_proyectosInversion"};
  for (const std::string& sheet : reference::format_inv())
    sheets.push_back(sheet);
  return test::sparse_workbook(sheets, "CQ", 1'048'576);
}

TEST(MemoryLimits, SmallUploadsThatWouldTakeGigabytesAreRefusedAndTheServerGoesOn) {
  shell::testing::TempFolder folder;
  const OperatorFiles a = sample_operator(folder.path() / "a", 1);
  LiveApp live;
  BrowserClient browser(live.port);
  ASSERT_TRUE(setup_succeeded(browser, a));
  const std::string sparse = twelve_sparse_sheets();
  ASSERT_LT(sparse.size(), 6000u);

  // A valued inventory to be summed may take twice what other reads may: there
  // the second sheet is the one too many.
  const auto too_large = [](const char* prefix, const std::string& file, const std::string& sheet,
                            int limit_mib = 1024) {
    return as_shown(prefix +
                    ("El archivo \"" + file + "\" es demasiado grande para leerlo: con la hoja \"" +
                     sheet +
                     "\" (1048576 filas por 95 columnas), sus celdas y textos ocuparían más "
                     "de " +
                     std::to_string(limit_mib) + " MiB en memoria (el máximo de un libro)."));
  };
  const struct {
    const char* what;
    std::vector<Part> parts;
    const char* submit;
    std::string message;
  } cases[] = {
      {"sparse sheets as the BRA0 of a setup",
       {{"bra0_file", "BRA0_operador.xlsx", sparse}, listas_upload(a)},
       kSetupSubmit,
       too_large("Error al procesar archivos: ", "BRA0_operador.xlsx",
                 "formato1_proyectosInversion")},
      {"sparse sheets to value",
       {inventory_upload(sparse)},
       kModule1Submit,
       too_large("Error al generar el archivo: ", "OR_inventario.xlsx", "formato2_basicaSE")},
      {"sparse sheets to summarise",
       {valued_upload(sparse)},
       kModule2Submit,
       too_large("Error al generar el archivo: ", "OR_revisado.xlsx", "formato2_basicaSE", 2048)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(message_after(browser, browser.post_form(c.parts, c.submit)), c.message);
  }

  const std::string repeated = inventory_with_repeated_identifier(a.inventory);
  const std::string message =
      message_after(browser, browser.post_form({inventory_upload(repeated)}, kModule1Submit));
  for (const char* part :
       {"Error al generar el archivo: ", "hoja \"formato5_UC_compensaciones\"",
        "por \"IUA ajustado\"", "más de las 1048575 que caben en una hoja",
        "el valor \"IUA-REPETIDO\" está en 1025 filas de la hoja y en 1025 de"}) {
    EXPECT_NE(message.find(as_shown(part)), std::string::npos) << part << "\n" << message;
  }

  // The setup's inputs are still those of A, and values as before.
  const auto valued = download(browser, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(valued) << live.console.text();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 2L << 20) << "KiB at the peak";
}

}  // namespace
}  // namespace brae::robustness
