// Reading of the UC catalogue files: column kinds, quoting, byte-order mark,
// line endings, and the errors for missing, ragged or non-UTF-8 files. The
// shipped sample catalogues are read here too, to prove they parse and carry
// every column the lookup takes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "reference/catalogues.hpp"
#include "table/error.hpp"

namespace brae::reference {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own under the system's temporary directory. The folder name
// joins the process id and the test name, so tests run in parallel, in one process or several, do
// not overwrite each other's catalogues.
class CatalogueFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("brae_catalogue_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Writes the bytes unchanged and returns the path. The temporary stream closes at the end of its
  // statement, so the file is complete before a reader opens it. A second call with the same name
  // replaces the contents, which lets one test go through many cases.
  fs::path write(const std::string& contents, const std::string& name = "UC_Capitulo14.csv") {
    fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }

  // Returns the message of the Error, or "" when the file was read without one, so a test that
  // looks for a message fails if the reader accepts the file. Exceptions of other types are not
  // caught here and fail the test.
  std::string error_reading(const std::string& contents) {
    try {
      read_catalogue(write(contents));
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }

  fs::path folder_;
};

TEST_F(CatalogueFile, ColumnKindsFollowTheWorkbookRule) {
  // The kind is decided for a whole column, so each column below mixes values across the three
  // rows to force one outcome. "Categoria" holds 11, 7 and 10 and stays whole; "AreaReconocida"
  // holds 75, 112.5 and a gap and turns to fractions; "TipoUC" holds Bahia, a gap and 12 and turns
  // to text.
  const Table t = read_catalogue(
      write("Unidad Constructiva;ValorInstalado;Categoria;AreaReconocida;CostoInstalacion;"
            "EsConductor;TipoUC\n"
            "N1T1;1.234.567,89;11;75;1500.5;;Bahia\n"
            "N4L93;1234;7;112.5;2000;1;\n"
            "N0P13;;10;;-3;0;12\n"));
  ASSERT_EQ(t.rows(), 3u);
  EXPECT_EQ(t.columns(), (std::vector<std::string>{"Unidad Constructiva", "ValorInstalado",
                                                   "Categoria", "AreaReconocida",
                                                   "CostoInstalacion", "EsConductor", "TipoUC"}));
  EXPECT_EQ(t.name(), "UC_Capitulo14.csv");
  // "ValorInstalado" stays as written, even where it reads as a number.
  EXPECT_EQ(t.at(0, "ValorInstalado"), Cell("1.234.567,89"));
  // Compared with a text cell: 1234 would pass for a number in another column.
  EXPECT_EQ(t.at(1, "ValorInstalado"), Cell("1234"));
  EXPECT_TRUE(t.at(2, "ValorInstalado").empty());
  // Whole numbers without a gap stay whole.
  EXPECT_TRUE(t.at(0, "Categoria").is_int());
  EXPECT_EQ(t.at(2, "Categoria"), Cell(10));
  // An empty field, or a fraction, makes the whole column fractions.
  EXPECT_TRUE(t.at(0, "AreaReconocida").is_float());
  EXPECT_EQ(t.at(0, "AreaReconocida"), Cell(75.0));
  EXPECT_TRUE(t.at(2, "AreaReconocida").empty());
  EXPECT_TRUE(t.at(1, "CostoInstalacion").is_float());
  EXPECT_EQ(t.at(2, "CostoInstalacion"), Cell(-3.0));
  EXPECT_TRUE(t.at(1, "EsConductor").is_float());
  // The field was written "1" but its column has gaps, so the cell is a fraction; it must still
  // equal the whole number 1.
  EXPECT_EQ(t.at(1, "EsConductor"), Cell(1));
  EXPECT_TRUE(t.at(0, "EsConductor").empty());
  // One text makes the column text: numbers in it stay the text written.
  EXPECT_EQ(t.at(0, "TipoUC"), Cell("Bahia"));
  EXPECT_TRUE(t.at(1, "TipoUC").empty());
  EXPECT_EQ(t.at(2, "TipoUC"), Cell("12"));
}

TEST_F(CatalogueFile, QuotesBomSpacesAndLineEndings) {
  const Table t =
      read_catalogue(write("\xEF\xBB\xBF"
                           "Unidad Constructiva;DescripcionUC;Configuracion\r\n"
                           "N2S1;\"Celda de línea; barra sencilla\";\"dice \"\"doble\"\"\"\r\n"
                           "\r\n"
                           " N2S2 ;\"dos\r\nrenglones\";\"\"\r\n"
                           "N2S3;último;sin salto"));
  // If the byte-order mark were kept, it would become part of the first header and looking up
  // "Unidad Constructiva" would fail.
  ASSERT_EQ(t.columns().front(), "Unidad Constructiva");
  // Three rows come out of the text: the blank line adds none, the line break inside quotes does
  // not end its row, and the last row counts although no line ending follows it.
  ASSERT_EQ(t.rows(), 3u);
  EXPECT_EQ(t.at(0, "DescripcionUC"), Cell("Celda de línea; barra sencilla"));
  // Inside a quoted field two quotes stand for one.
  EXPECT_EQ(t.at(0, "Configuracion"), Cell("dice \"doble\""));
  // Codes are matched exactly, so their spaces are kept.
  EXPECT_EQ(t.at(1, "Unidad Constructiva"), Cell(" N2S2 "));
  EXPECT_EQ(t.at(1, "DescripcionUC"), Cell("dos\r\nrenglones"));
  // A quoted field with nothing in it reads as an empty cell, the same as an unquoted gap.
  EXPECT_TRUE(t.at(1, "Configuracion").empty());
  EXPECT_EQ(t.at(2, "Configuracion"), Cell("sin salto"));
}

TEST_F(CatalogueFile, HeaderOnlyGivesEmptyTable) {
  const Table t = read_catalogue(write("Unidad Constructiva;ValorInstalado;Categoria\n"));
  // No rows is not an error as long as there is a header, and the columns are kept.
  EXPECT_EQ(t.rows(), 0u);
  EXPECT_EQ(t.width(), 3u);
}

TEST_F(CatalogueFile, FaultsNameTheFileAndLine) {
  static const struct {
    const char* contents;
    const char* expected;  // a part of the message
  } cases[] = {
      {"A;B\n1;2\n3;4;5\n", "tiene 3 campos en la línea 3 y su encabezado tiene 2"},
      {"A;B\n1;2\n\n3\n", "tiene 1 campos en la línea 4"},
      {"A;B\n1;2\n\n\"abierta;2\n3;4\n", "tiene 1 campos en las líneas 4 a 5"},
      {"A;B\n\"dos\nlíneas\";1\n1;2;3", "tiene 3 campos en la línea 4"},
      {"A;B\n\"dos\nlíneas\";1;2\n", "tiene 3 campos en las líneas 2 a 3"},
      {"A;B\n1;\xE1rbol\n", "no es un texto UTF-8 (línea 2)"},
      {"A;B\n1;\xED\xA0\x80\n", "no es un texto UTF-8"},
      {"", "está vacío"},
      {"A;B;A\n1;2;3\n", "repite la columna \"A\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    const std::string message = error_reading(c.contents);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    // Whatever the fault, the message must also name the file.
    EXPECT_NE(message.find("UC_Capitulo14.csv"), std::string::npos) << message;
  }
}

TEST_F(CatalogueFile, MissingFileOrFolderIsNamed) {
  try {
    // The folder exists but is empty, so the first file reported is chapter 14's.
    load_catalogues(folder_);
    FAIL() << "a folder without catalogues was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("no se encontró el archivo de catálogo"),
              std::string::npos);
    EXPECT_NE(std::string(e.what()).find("UC_Capitulo14.csv"), std::string::npos);
  }
  // With a chapter 14 file in place, the one still absent is chapter 15's, and the message must
  // now name that.
  write("Unidad Constructiva\nN1T1\n");
  try {
    load_catalogues(folder_);
    FAIL() << "a folder without the chapter-15 catalogue was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("UC_Capitulo15.csv"), std::string::npos);
  }
  // A directory with the catalogue's name exists as a path but cannot be read as a file, and must
  // be refused too.
  fs::create_directories(folder_ / "UC_Capitulo15.csv");
  EXPECT_THROW(load_catalogues(folder_), Error);
}

// The files shipped in app/aux_files parse and carry the thirteen columns in
// their order, each code once per file, with values of the documented forms.
TEST(ShippedCatalogues, ParseAndCarryEveryColumn) {
  const Catalogues catalogues = load_catalogues(fs::path(BRAE_SOURCE_DIR) / "app" / "aux_files");
  const std::vector<std::string> columns = {
      "Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",
      "Categoria",           "DescripcionUC",  "TipoUC",           "Configuracion",
      "AreaReconocida",      "TipoBahiaCelda", "TipoBahiaCeldaMC", "TipoLinea",
      "EsConductor"};
  for (const Table* table : {&catalogues.UC_cap14_df, &catalogues.UC_cap15_df}) {
    SCOPED_TRACE(table->name());
    // Stops the test here on a mismatch, because the checks below look cells up by these names.
    ASSERT_EQ(table->columns(), columns);
    EXPECT_GT(table->rows(), 100u);
    // The set starts empty for each file, so a code may stand in both chapters but not twice in
    // one. The insert below reports false for a repeated code.
    std::set<std::string> codes;
    for (std::size_t r = 0; r < table->rows(); ++r) {
      const Cell& code = table->at(r, "Unidad Constructiva");
      ASSERT_TRUE(code.is_text());
      EXPECT_TRUE(codes.insert(std::string(code.as_text())).second) << code.as_text();
      const Cell& category = table->at(r, "Categoria");
      ASSERT_TRUE(category.is_int()) << code.as_text();
      EXPECT_GE(category.as_int(), 1);
      EXPECT_LE(category.as_int(), 12);
      const Cell& value = table->at(r, "ValorInstalado");
      EXPECT_TRUE(value.empty() || value.is_text());
      // "EsConductor" must be filled for categories 7 and 8 and empty for the others, so the check
      // works in both directions.
      const bool line = category.as_int() == 7 || category.as_int() == 8;
      EXPECT_EQ(table->at(r, "EsConductor").empty(), !line) << code.as_text();
    }
    EXPECT_TRUE(codes.count("N4L93"));
    EXPECT_TRUE(table->at(0, "CostoInstalacion").is_number());
  }
  EXPECT_TRUE(catalogues.UC_cap14_df.at(0, "ValorUnitMVA").is_number());
  // Every sheet's set is found in both files.
  Table inventory("formato6_UC_SE", {"Unidad Constructiva", "STR construcción"});
  inventory.add_row({Cell("N4L93"), Cell("*S*")});
  inventory.add_row({Cell("N0P13"), Cell("")});
  for (const char* sheet : {"formato4_UC_transformadores", "formato5_UC_compensaciones",
                            "formato6_UC_SE", "formato7_UC_lineas", "formato10_CC"}) {
    SCOPED_TRACE(sheet);
    const Table joined = df_cost_inst(catalogues, inventory, sheet);
    // The rows come back swapped. N4L93 is marked "*S*" and goes to chapter 15, N0P13 goes to
    // chapter 14, and chapter 14 rows come first. Category 10 is therefore N0P13's and category 7
    // is N4L93's.
    EXPECT_EQ(joined.at(0, "Unidad Constructiva"), Cell("N0P13"));
    EXPECT_EQ(joined.at(0, "Categoria"), Cell(10));
    EXPECT_EQ(joined.at(1, "Categoria"), Cell(7));
  }
}

}  // namespace
}  // namespace brae::reference
