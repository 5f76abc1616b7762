// The page's rules on names: allowed_file, OR_name, the reduction of an upload
// name to its last component, resource_path and the attachment header.
#include <gtest/gtest.h>

#include "shell/page.hpp"

namespace brae::shell {
namespace {

// Checks pure string and path rules with no server or shared state, so the tests can run in any
// order. Apart from the path test, they walk a table of inputs, where SCOPED_TRACE names the
// failing row and EXPECT_EQ lets the later rows still run.
TEST(AllowedFile, AcceptsOnlyTheXlsxExtensionInAnyCase) {
  // Only the text after the last dot counts: "inventario.xlsx.bak" fails on "bak", while ".xlsx"
  // passes with nothing before the dot.
  static const struct {
    const char* name;
    bool allowed;
  } cases[] = {{"BRA0.xlsx", true},
               {"BRA0.XLSX", true},
               {".xlsx", true},
               {"a.b.Xlsx", true},
               {"inventario.xlsm", false},
               {"inventario.xlsx.bak", false},
               {"xlsx", false},
               {"inventario.", false},
               {"", false},
               {"carpeta.xlsx/archivo", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(allowed_file(c.name), c.allowed);
  }
}

// Without an underscore the whole name comes back, extension included; a leading underscore gives
// an empty operator.
TEST(OperatorName, IsTheNameUpToItsFirstUnderscore) {
  static const struct {
    const char* file_name;
    const char* operator_name;
  } cases[] = {{"CENS_inventario_2024.xlsx", "CENS"},
               {"inventario.xlsx", "inventario.xlsx"},
               {"_inventario.xlsx", ""},
               {"Compañía_x.xlsx", "Compañía"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    EXPECT_EQ(OR_name(c.file_name), c.operator_name);
  }
}

// Both separators count on every platform and the rightmost of either wins, so a mixed path still
// reduces to "BRA0.xlsx". A trailing slash leaves an empty name, which allowed_file refuses.
TEST(LastPathComponent, DropsEverythingUpToTheLastSlashOrBackslash) {
  static const struct {
    const char* name;
    const char* reduced;
  } cases[] = {{"../otra/BRA0.xlsx", "BRA0.xlsx"},
               {"..\\otra\\BRA0.xlsx", "BRA0.xlsx"},
               {"C:\\Users\\ana/mezcla\\BRA0.xlsx", "BRA0.xlsx"},
               {"BRA0.xlsx", "BRA0.xlsx"},
               {"carpeta/", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(last_path_component(c.name), c.reduced);
  }
}

TEST(ResourcePath, KeepsAbsolutePathsAndAnchorsRelativeOnesInTheWorkingFolder) {
  EXPECT_EQ(resource_path("/var/datos/uploads"), std::filesystem::path("/var/datos/uploads"));
  // The expected path is built at run time, so the test holds from whatever folder it is started.
  EXPECT_EQ(resource_path("uploads"), std::filesystem::current_path() / "uploads");
}

// The quoted name takes one underscore per replaced byte: "Ñ" is C3 91 in UTF-8, hence "__". The
// percent-encoded filename* is added only when something was replaced.
TEST(AttachmentDisposition, CannotBeBrokenByTheFileName) {
  static const struct {
    const char* name;
    const char* header;
  } cases[] = {
      {"CENS_BRAE_activos_valorados.xlsx",
       "attachment; filename=\"CENS_BRAE_activos_valorados.xlsx\""},
      {"Ñ.xlsx", "attachment; filename=\"__.xlsx\"; filename*=UTF-8''%C3%91.xlsx"},
      {"a\"; filename=x.exe",
       "attachment; filename=\"a_; filename=x.exe\"; "
       "filename*=UTF-8''a%22%3B%20filename%3Dx.exe"},
      {"a\r\nSet-Cookie: x",
       "attachment; filename=\"a__Set-Cookie: x\"; "
       "filename*=UTF-8''a%0D%0ASet-Cookie%3A%20x"},
      {"a\\b", "attachment; filename=\"a_b\"; filename*=UTF-8''a%5Cb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header = attachment_disposition(c.name);
    EXPECT_EQ(header, c.header);
    // A CR or LF here would end the header line and turn the rest of the name into a header of its
    // own.
    EXPECT_EQ(header.find_first_of("\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace brae::shell
