// Workbooks: sheets in order of addition, replacement in place, missing sheets.
#include <gtest/gtest.h>

#include "table/workbook.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

// Checks that a workbook looks up sheets by name or position, and that the names given to add()
// and to the constructor reach the error messages. The first test follows adding, replacing and
// reading sheets; the second asks for sheets that are not there.
TEST(Workbook, SheetsKeepTheirOrderAndTakeTheSheetName) {
  Workbook book("BRA0_operador.xlsx");
  book.add("formato4_UC_transformadores", testing::make_table("x", {{"a", Column{Cell(1)}}}));
  book.add("formato5_UC_compensaciones", Table());
  // Adding under an existing name replaces that table where it stands, so the size stays 2 and
  // position 0 now holds column "b".
  book.add("formato4_UC_transformadores", testing::make_table("y", {{"b", Column{Cell(2)}}}));
  EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"formato4_UC_transformadores",
                                                          "formato5_UC_compensaciones"}));
  EXPECT_EQ(book.size(), 2u);
  EXPECT_EQ(book.at(0).columns(), (std::vector<std::string>{"b"}));
  // The table came in named "y"; add() gives it the sheet's name, which later errors quote.
  EXPECT_EQ(book.sheet("formato4_UC_transformadores").name(), "formato4_UC_transformadores");
  EXPECT_TRUE(book.has("formato5_UC_compensaciones"));
  EXPECT_FALSE(book.has("formato6_UC_SE"));
  // A missing column of a sheet names that sheet.
  try {
    (void)book.sheet("formato5_UC_compensaciones")["IUS"];
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "la hoja \"formato5_UC_compensaciones\" no tiene la columna \"IUS\"");
  }
}

TEST(Workbook, AMissingSheetNamesTheFile) {
  Workbook named("BRA0_operador.xlsx");
  try {
    (void)named.sheet("formato6_UC_SE");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "el archivo \"BRA0_operador.xlsx\" no tiene la hoja \"formato6_UC_SE\"");
  }
  Workbook unnamed;
  EXPECT_TRUE(unnamed.empty());
  // Without a file name to quote, only the type of the error is checked.
  EXPECT_THROW((void)unnamed.sheet("x"), Error);
}

}  // namespace
}  // namespace brae
