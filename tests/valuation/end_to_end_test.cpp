// Module 1 from workbook files to the written workbook: the web action's path
// (value_upload, in memory) and `valorador valorar` (files), compared by content
// with the run itself; the written cells (identifiers as text, empty cells, no
// row-label column); two runs alike; inputs unchanged; and a failing run that
// reports the error and leaves no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "error_of.hpp"
#include "reference/parameters.hpp"
#include "small_operator.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"
#include "xlsx/zip_fixture.hpp"

namespace brae::valuation {
namespace {

namespace fs = std::filesystem;
using testing_tables::expect_same_content;

// Number cells are written with 16 significant digits, and the reader takes the
// text "nan" (an empty identifier's text) for a missing value: the written
// workbook is the valued one as the tool reads it back.
bool same_as_read_back(const Cell& valued, const Cell& read) {
  if (valued.is_text() && valued.as_text() == "nan") return read.empty();
  if (valued.is_number() && read.is_number()) {
    const double a = valued.as_double(), b = read.as_double();
    return a == b || std::abs(a - b) <= 1e-15 * std::max(std::abs(a), std::abs(b));
  }
  return valued == read;
}

void expect_written(const Workbook& written, const Workbook& valued) {
  ASSERT_EQ(written.sheet_names(), valued.sheet_names());
  for (std::size_t s = 0; s < valued.size(); ++s) {
    const Table& w = written.at(s);
    const Table& v = valued.at(s);
    SCOPED_TRACE(valued.sheet_names()[s]);
    ASSERT_EQ(w.columns(), v.columns());
    ASSERT_EQ(w.rows(), v.rows());
    for (std::size_t c = 0; c < v.width(); ++c) {
      for (std::size_t r = 0; r < v.rows(); ++r) {
        EXPECT_TRUE(same_as_read_back(v.column(c)[r], w.column(c)[r]))
            << v.columns()[c] << " row " << r << ": " << plain_text(v.column(c)[r]) << " written, "
            << plain_text(w.column(c)[r]) << " read back";
      }
    }
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Workbook small_listas() {
  Workbook listas("LISTAS_OPERADOR.xlsx");
  listas.add("f4_UC_trafos", Table("f4_UC_trafos", {"IUA", "NT"}));
  return listas;
}

// The files of one operator in a private folder, removed at the end.
class ModuleOneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("valorador_m1_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    xlsx::write_workbook_file(small_operator::small_bra0(), dir_ / "BRA0_OPERADOR.xlsx");
    xlsx::write_workbook_file(small_listas(), dir_ / "LISTAS_OPERADOR.xlsx");
    xlsx::write_workbook_file(small_operator::small_inventory(), dir_ / "OPERADOR_inventario.xlsx");
    small_operator::write_catalogues(dir_ / "catalogos");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The run on the workbooks as the tool reads them from the files.
  Workbook expected_run() const {
    ReferenceInputs inputs;
    inputs.bra0 =
        std::make_shared<const Workbook>(xlsx::read_workbook_file(dir_ / "BRA0_OPERADOR.xlsx"));
    inputs.listas =
        std::make_shared<const Workbook>(xlsx::read_workbook_file(dir_ / "LISTAS_OPERADOR.xlsx"));
    xlsx::ReadOptions read;
    read.sheets = reference::format_inv();
    const Workbook inventory = xlsx::read_workbook_file(dir_ / "OPERADOR_inventario.xlsx", read);
    std::ostringstream quiet;
    return val_inv_BRAE(inventory, inputs, reference::load_catalogues(dir_ / "catalogos"), quiet);
  }

  int valorar(const fs::path& salida, const fs::path& inventario) const {
    const std::string command =
        std::string("'") + BRAE_BINARY + "' valorar --bra0 '" +
        (dir_ / "BRA0_OPERADOR.xlsx").string() + "' --listas '" +
        (dir_ / "LISTAS_OPERADOR.xlsx").string() + "' --inventario '" + inventario.string() +
        "' --salida '" + salida.string() + "' --catalogos '" + (dir_ / "catalogos").string() +
        "' > '" + (dir_ / "stdout.txt").string() + "' 2> '" + (dir_ / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_F(ModuleOneFiles, WebActionWritesTheValuedWorkbook) {
  ReferenceInputs inputs;
  inputs.bra0 =
      std::make_shared<const Workbook>(xlsx::read_workbook_file(dir_ / "BRA0_OPERADOR.xlsx"));
  inputs.listas =
      std::make_shared<const Workbook>(xlsx::read_workbook_file(dir_ / "LISTAS_OPERADOR.xlsx"));
  const Workbook bra0_before = *inputs.bra0;
  const reference::Catalogues catalogues = reference::load_catalogues(dir_ / "catalogos");
  const std::string upload = read_file(dir_ / "OPERADOR_inventario.xlsx");
  std::ostringstream out;

  const std::string first =
      value_upload(upload, "OPERADOR_inventario.xlsx", inputs, catalogues, out).bytes;
  const std::string second =
      value_upload(upload, "OPERADOR_inventario.xlsx", inputs, catalogues, out).bytes;
  const Workbook written = xlsx::read_workbook_bytes(first, "valorado.xlsx");
  expect_written(written, expected_run());
  EXPECT_EQ(first, second) << "two runs give the same bytes";
  expect_same_content(*inputs.bra0, bra0_before);
  // The file records the upload it was made from, by name and digest.
  EXPECT_NE(test::part_text(first, "docProps/core.xml")
                .find("Inventario BRAE: OPERADOR_inventario.xlsx (SHA-256 " +
                      reference::sha256_hex(upload).substr(0, 12) + ")"),
            std::string::npos);

  // Identifiers are text cells; empty values empty cells; no row-label column.
  const Table& equipos = written.sheet("formato9_UC_equipos_SE");
  EXPECT_EQ(equipos.columns().front(), "Tipo Inventario");
  EXPECT_EQ(testing_tables::cells(equipos, "IUA ajustado"),
            (std::vector<Cell>{"901", "902", "9002", Cell(), "901"}));  // "nan" reads as missing
  EXPECT_TRUE(equipos.at(3, "ValorReconocido").empty());
  EXPECT_TRUE(equipos.at(0, "Año entrada operación BRAFO").empty());
}

// The upload is read while its digest is taken: the same sheets as a plain
// reading of them, the digest of its bytes, and a broken upload's failure is
// the reading's own.
TEST_F(ModuleOneFiles, UploadIsReadWithTheDigestOfItsBytes) {
  const std::string upload = read_file(dir_ / "OPERADOR_inventario.xlsx");
  xlsx::ReadOptions sheets;
  sheets.sheets = reference::format_inv();

  // The sheets as they are handed on, gathered into a workbook.
  Workbook sheets_read("OPERADOR_inventario.xlsx");
  const auto gather = [&](std::size_t, Table table) {
    std::string name = table.name();
    sheets_read.add(std::move(name), std::move(table));
  };
  const reference::InputFile file = read_upload(upload, "OPERADOR_inventario.xlsx", gather);
  EXPECT_EQ(file.name, "OPERADOR_inventario.xlsx");
  EXPECT_EQ(file.sha256_hex, reference::sha256_hex(upload));
  expect_same_content(sheets_read,
                      xlsx::read_workbook_bytes(upload, "OPERADOR_inventario.xlsx", sheets));

  const std::string cut = upload.substr(0, upload.size() / 2);
  const std::string reading_failure =
      error_of([&] { xlsx::read_workbook_bytes(cut, "OPERADOR_inventario.xlsx", sheets); });
  EXPECT_NE(reading_failure, "");
  EXPECT_EQ(error_of([&] { read_upload(cut, "OPERADOR_inventario.xlsx", gather); }),
            reading_failure);
}

TEST_F(ModuleOneFiles, CommandWritesTheSameWorkbookTwiceAndLeavesItsInputsAsTheyWere) {
  ASSERT_TRUE(fs::exists(BRAE_BINARY)) << "build the program first: " << BRAE_BINARY;
  const std::string bra0_bytes = read_file(dir_ / "BRA0_OPERADOR.xlsx");
  const std::string inventory_bytes = read_file(dir_ / "OPERADOR_inventario.xlsx");

  ASSERT_EQ(valorar(dir_ / "primera.xlsx", dir_ / "OPERADOR_inventario.xlsx"), 0)
      << read_file(dir_ / "stderr.txt");
  const std::string printed = read_file(dir_ / "stdout.txt");
  EXPECT_EQ(printed.rfind("Inicia ejecución de módulo 1 -->\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("Hoja a procesar -----> formato12_redes_N1\n"), std::string::npos);
  EXPECT_NE(printed.find("Se han procesado todas las hojas del archivo. Guardando...\n"),
            std::string::npos);
  ASSERT_EQ(valorar(dir_ / "segunda.xlsx", dir_ / "OPERADOR_inventario.xlsx"), 0);

  const Workbook first = xlsx::read_workbook_file(dir_ / "primera.xlsx");
  expect_written(first, expected_run());
  expect_same_content(first, xlsx::read_workbook_file(dir_ / "segunda.xlsx"));
  EXPECT_EQ(read_file(dir_ / "BRA0_OPERADOR.xlsx"), bra0_bytes);
  EXPECT_EQ(read_file(dir_ / "OPERADOR_inventario.xlsx"), inventory_bytes);
}

// Every file module 1 writes can be summarised: an infinite value (a BRAFO
// transformer of category 0 that left operation before it entered) is written
// as the text "inf", announced by a warning, and read back by the summary.
TEST_F(ModuleOneFiles, TheSummaryTakesAnInfiniteValueModuleOneWrote) {
  ASSERT_TRUE(fs::exists(BRAE_BINARY)) << "build the program first: " << BRAE_BINARY;
  Workbook inventory = small_operator::small_inventory();
  inventory.sheet("formato11_trafos_N1")
      .add_row({"BRAFO", 1103, "N1T0", Cell(), 2015, 2012, 1, 1, 0});
  xlsx::write_workbook_file(inventory, dir_ / "OPERADOR_infinito.xlsx");

  ASSERT_EQ(valorar(dir_ / "valorado.xlsx", dir_ / "OPERADOR_infinito.xlsx"), 0)
      << read_file(dir_ / "stderr.txt");
  EXPECT_NE(read_file(dir_ / "stdout.txt")
                .find("Hoja a procesar -----> formato11_trafos_N1\nAdvertencia: 1 fila con "
                      "valores infinitos en la hoja formato11_trafos_N1 (IUA ajustado: 1103), que "
                      "el archivo guarda como el texto \"inf\" o \"-inf\".\n"),
            std::string::npos)
      << read_file(dir_ / "stdout.txt");
  const Table valued =
      xlsx::read_workbook_file(dir_ / "valorado.xlsx").sheet("formato11_trafos_N1");
  EXPECT_EQ(valued.at(2, "IUA ajustado"), Cell("1103"));
  EXPECT_EQ(valued.at(2, "ValorReconocido"), Cell("inf"));

  const std::string command =
      std::string("'") + BRAE_BINARY + "' resumir --inventario '" +
      (dir_ / "valorado.xlsx").string() + "' --salida '" + (dir_ / "resumen.xlsx").string() +
      "' > '" + (dir_ / "stdout.txt").string() + "' 2> '" + (dir_ / "stderr.txt").string() + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(dir_ / "stderr.txt");
  // Dated by its exit year 2012, a column of its own, at category 0 of BRAFO N1.
  const Table summary = xlsx::read_workbook_file(dir_ / "resumen.xlsx").sheet("BRAFO_N1");
  ASSERT_EQ(summary.at(0, "Categoria"), Cell(0));
  EXPECT_EQ(summary.at(0, "2012"), Cell("inf"));
  EXPECT_TRUE(summary.name_is_number(summary.position("2012")));
}

TEST_F(ModuleOneFiles, FailingCommandReportsTheErrorAndWritesNothing) {
  ASSERT_TRUE(fs::exists(BRAE_BINARY)) << "build the program first: " << BRAE_BINARY;
  Workbook broken = small_operator::small_inventory();
  broken.sheet("formato5_UC_compensaciones").drop("Porcentaje uso");
  xlsx::write_workbook_file(broken, dir_ / "roto.xlsx");

  EXPECT_EQ(valorar(dir_ / "salida.xlsx", dir_ / "roto.xlsx"), 1);
  EXPECT_EQ(read_file(dir_ / "stderr.txt"),
            "Error al generar el archivo: la hoja \"formato5_UC_compensaciones\" no tiene la "
            "columna \"Porcentaje uso\"\n");
  EXPECT_FALSE(fs::exists(dir_ / "salida.xlsx"));

  EXPECT_EQ(valorar(dir_ / "salida.xlsx", dir_ / "no_existe.xlsx"), 1);
  EXPECT_EQ(read_file(dir_ / "stderr.txt").rfind("Error al generar el archivo: ", 0), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "salida.xlsx"));
}

}  // namespace
}  // namespace brae::valuation
