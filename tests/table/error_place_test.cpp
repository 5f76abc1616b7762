// The words that place an error: every part when given, rows from labels.
#include "table/error_place.hpp"

#include <gtest/gtest.h>

#include "table_test_support.hpp"

namespace brae {
namespace {

// Builds places by chained calls on ErrorPlace and checks the Spanish text they give. where() goes
// from the widest part to the narrowest, from workbook and sheet down to row and value, and skips
// the parts not given. error() puts its message after that text, while missing_column and
// missing_sheet word a sentence of their own from the workbook and the sheet.
TEST(ErrorPlace, NamesEachPartGiven) {
  Table sheet = testing::make_table("CasasControl", {{"IUS", Column{Cell(1), Cell("A7")}}});
  // A row is shown as its label plus 2: position 1 has label 9 and reads fila 11, position 0 has
  // label 4 and reads fila 6.
  sheet.set_labels({4, 9});  // a filtered sheet names its rows as the file does
  const Cell asset("T-1");
  static const struct {
    const char* name;
    ErrorPlace place;
    const char* where;
  } cases[] = {
      {"a value at a row of a sheet of a workbook",
       ErrorPlace()
           .workbook("Listas", "L.xlsx")
           .sheet("CasasControl")
           .column("IUS")
           .row(sheet, 1)
           .value(Cell("A7")),
       "en el libro Listas (\"L.xlsx\"), hoja \"CasasControl\", columna \"IUS\", fila 11, el valor "
       "\"A7\""},
      {"an asset, no workbook", ErrorPlace().sheet("formato6_UC_SE").column("IUS").asset(asset),
       "en la hoja \"formato6_UC_SE\", columna \"IUS\", activo \"T-1\""},
      {"a workbook by its file", ErrorPlace().workbook("", "OR.xlsx").sheet("x"),
       "en el archivo \"OR.xlsx\", hoja \"x\""},
      {"a table without name", ErrorPlace().column("RPP").value(Cell(2.5)),
       "en la tabla, columna \"RPP\", el valor \"2.5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.place.where(), c.where);
  }
  ErrorPlace listas;
  listas.workbook("Listas", "").sheet("f4_UC_trafos").column("NT").row(sheet, 0);
  EXPECT_STREQ(listas.error("falta el nivel").what(),
               "en el libro Listas, hoja \"f4_UC_trafos\", columna \"NT\", fila 6, falta el nivel");
  // The column and row set above are left out: the argument alone names the missing column.
  EXPECT_STREQ(listas.missing_column("IUA").what(),
               "la hoja \"f4_UC_trafos\" del libro Listas no tiene la columna \"IUA\"");
  // The missing sheet is the one set with sheet(), and the argument is the purpose shown after
  // "para".
  EXPECT_STREQ(ErrorPlace().workbook("BRA0", "B.xlsx").sheet("s").missing_sheet("valorar").what(),
               "el libro BRA0 (\"B.xlsx\") no tiene la hoja \"s\", que se necesita para valorar");
  EXPECT_STREQ(ErrorPlace().sheet("s").missing_column("c").what(),
               "la hoja \"s\" no tiene la columna \"c\"");
}

}  // namespace
}  // namespace brae
