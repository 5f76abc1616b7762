// Numeric cleaning of inventory columns (the installed value's thousands form,
// the count and wording of the warning) and the identifier text forms.
#include "valuation/cleaning.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "table/thread_budget.hpp"

namespace brae::valuation {
namespace {

// Tests two kinds of conversion applied to inventory cells. clean_cols() turns the named columns
// of a table into numbers in place, puts 0 where a cell cannot be read and writes one warning per
// affected column to the given stream. identifier_text() and convert_value() go the other way and
// give text, so that the same code matches whether it was stored as a number or as text.
constexpr const char* kSheet = "formato9_UC_equipos_SE";

// One cell cleaned under a given column name; the name matters because "ValorInstalado" is read by
// other rules than the rest.
struct CleanCase {
  const char* column;
  Cell input;
  Cell expected;
  bool counted;  // did not read as a number
};

TEST(CleanCols, EachCellAlone) {
  static const CleanCase cases[] = {
      {"ValorInstalado", Cell("1.234.567,89"), Cell(1234567.89), false},
      {"ValorInstalado", Cell("12,5"), Cell(12.5), false},
      {"ValorInstalado", Cell("1234.5"), Cell(12345), false},  // a point separates thousands
      {"ValorInstalado", Cell("1234"), Cell(1234), false},
      {"ValorInstalado", Cell(" 12.345 "), Cell(12345), false},
      {"ValorInstalado", Cell(1234.5), Cell(12345), false},  // plain text "1234.5" first
      {"ValorInstalado", Cell(-1234), Cell(-1234), false},
      {"ValorInstalado", Cell("N/D"), Cell(0), true},
      {"ValorInstalado", Cell(), Cell(0), true},
      {"RPP", Cell("12.5"), Cell(12.5), false},
      {"RPP", Cell("12,5"), Cell(0), true},
      {"RPP", Cell("1.234.567"), Cell(0), true},
      {"RPP", Cell(7), Cell(7), false},
      {"RPP", Cell(0.25), Cell(0.25), false},
      {"RPP", Cell("-3e2"), Cell(-300), false},
      {"RPP", Cell(), Cell(0), true},
      {"RPP", Cell("abc"), Cell(0), true},
  };
  for (const CleanCase& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " <- " + plain_text(c.input));
    Table table(kSheet);
    table.set(c.column, Column{c.input});
    std::ostringstream out;
    Table& same = clean_cols(table, {c.column}, kSheet, out);
    EXPECT_EQ(&same, &table);
    const Cell& cleaned = table.at(0, c.column);
    EXPECT_TRUE(cleaned.is_number());
    EXPECT_EQ(cleaned, c.expected);
    EXPECT_EQ(out.str().empty(), !c.counted) << out.str();
  }
}

// Whole installed values with no empty cell beside them stay whole numbers.
TEST(CleanCols, AColumnOfWholeInstalledValuesStaysWhole) {
  Table table(kSheet);
  table.set("ValorInstalado", Column{Cell(1234), Cell(-5), Cell("1.000")});
  std::ostringstream out;
  clean_cols(table, {"ValorInstalado"}, kSheet, out);
  for (const Cell& cell : table["ValorInstalado"])
    EXPECT_TRUE(cell.is_int()) << plain_text(cell);
  EXPECT_EQ(table["ValorInstalado"], (Column{Cell(1234), Cell(-5), Cell(1000)}));
  EXPECT_EQ(out.str(), "");
}

// A sheet long enough for its columns to be cleaned on several threads gives
// the cells and warnings, in column order, that it gives on one thread.
TEST(CleanCols, ALongSheetCleansAlikeWithAndWithoutThreadsToBorrow) {
  Table long_sheet(kSheet);
  Column installed, rpp, fraction;
  for (int i = 0; i < 60000; ++i) {
    // A text repeated on many rows, and more distinct texts than are remembered.
    installed.push_back(i % 7 == 0    ? Cell("1.234,5")
                        : i % 3 == 0  ? Cell(std::to_string(i) + ",5")
                        : i % 11 == 0 ? Cell()
                                      : Cell(i));
    rpp.push_back(i % 13 == 0 ? Cell("x") : Cell(0.5));
    fraction.push_back(Cell(i % 100));
  }
  long_sheet.set("RPP", rpp);
  long_sheet.set("ValorInstalado", installed);
  long_sheet.set("Fracción costo", fraction);
  const auto cleaned = [&] {
    Table table = long_sheet;
    std::ostringstream out;
    clean_cols(table, {"ValorInstalado", "RPP", "Fracción costo"}, kSheet, out);
    return std::pair{table, out.str()};
  };
  const auto [shared, warnings] = cleaned();
  EXPECT_LT(warnings.find("ValorInstalado"), warnings.find("RPP"));
  for (int i : {0, 7, 3, 59997, 11, 1}) {
    const double expected = i % 7 == 0 ? 1234.5 : i % 3 == 0 ? i + 0.5 : i % 11 == 0 ? 0 : i;
    EXPECT_EQ(shared.at(i, "ValorInstalado"), Cell(expected)) << i;
  }
  const BorrowedThreads everything(machine_cores());
  const auto [alone, warnings_alone] = cleaned();
  EXPECT_EQ(warnings_alone, warnings);
  for (const std::string& column : shared.columns())
    EXPECT_EQ(shared[column], alone[column]) << column;
}

TEST(CleanCols, WarnsOncePerColumnWithTheCount) {
  Table table(kSheet, {"Unidad Constructiva", "ValorInstalado", "RPP", "Fracción costo"});
  table.add_row({Cell("N3E1"), Cell("1.000,5"), Cell("x"), Cell(100)});
  table.add_row({Cell("N3E2"), Cell(), Cell(), Cell(50)});
  // This row makes the second count for "ValorInstalado", after the empty cell above; "RPP" gets
  // its two from "x" and the empty cell. The text "75" reads as a number, so "Fracción costo"
  // gives no warning.
  table.add_row({Cell("N3E3"), Cell("sin valor"), Cell("0.5"), Cell("75")});
  std::ostringstream out;
  clean_cols(table, {"ValorInstalado", "Longitud", "RPP", "Fracción costo"}, kSheet, out);
  EXPECT_EQ(out.str(),
            "Advertencia: 2 valores no numéricos encontrados en la columna ValorInstalado, de la "
            "hoja formato9_UC_equipos_SE.\n"
            "Advertencia: 2 valores no numéricos encontrados en la columna RPP, de la hoja "
            "formato9_UC_equipos_SE.\n");
  // Columns keep their places; the absent "Longitud" is neither added nor reported.
  EXPECT_EQ(table.columns(), (std::vector<std::string>{"Unidad Constructiva", "ValorInstalado",
                                                       "RPP", "Fracción costo"}));
  EXPECT_EQ(table["ValorInstalado"], (Column{Cell(1000.5), Cell(0), Cell(0)}));
  EXPECT_EQ(table["RPP"], (Column{Cell(0), Cell(0), Cell(0.5)}));
  EXPECT_EQ(table["Fracción costo"], (Column{Cell(100), Cell(50), Cell(75)}));
  EXPECT_EQ(table.at(0, "Unidad Constructiva"), Cell("N3E1"));
}

TEST(CleanCols, KindsFollowTheWorkbookRule) {
  Table table(kSheet, {"whole", "gap", "mixed"});
  table.add_row({Cell(1), Cell(1), Cell(1)});
  // The text "2" leaves "whole" as whole numbers. The empty cell becomes 0 but turns all of "gap"
  // into fractions, which is why it prints as "0.0", and 2.5 does the same to the 1 in "mixed".
  table.add_row({Cell("2"), Cell(), Cell(2.5)});
  std::ostringstream out;
  clean_cols(table, {"whole", "gap", "mixed"}, kSheet, out);
  EXPECT_TRUE(table.at(0, "whole").is_int());
  EXPECT_TRUE(table.at(1, "whole").is_int());
  // A column that had an empty cell or a fraction holds fractions only.
  EXPECT_TRUE(table.at(0, "gap").is_float());
  EXPECT_TRUE(table.at(1, "gap").is_float());
  EXPECT_TRUE(table.at(0, "mixed").is_float());
  EXPECT_EQ(plain_text(table.at(1, "gap")), "0.0");
}

TEST(CleanCols, EmptyTableAndCleanColumnPrintNothing) {
  Table empty(kSheet, {"RPP"});
  Table clean(kSheet, {"RPP"});
  // The surrounding spaces do not stop the text from reading as 3, so it is not counted.
  clean.add_row({Cell(" 3 ")});
  std::ostringstream out;
  clean_cols(empty, {"RPP"}, kSheet, out);
  // Naming a column twice is harmless: the second pass finds the number 3 already there and has
  // nothing to report.
  clean_cols(clean, {"RPP", "RPP"}, kSheet, out);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(clean.at(0, "RPP"), Cell(3));
}

TEST(TextForms, IdentifierTextAndConvertValue) {
  // The two forms differ only for an empty cell, "nan" against "0". Whole values lose their ".0"
  // and the sign of a negative zero, and 1e20 is written out without an exponent. Text is kept as
  // it is, including spaces and leading zeros, so " 07 " does not become "7".
  static const struct {
    Cell input;
    const char* identifier;
    const char* converted;
  } cases[] = {
      {Cell(4711), "4711", "4711"},
      {Cell(4711.0), "4711", "4711"},
      {Cell("4711"), "4711", "4711"},
      {Cell(7.0), "7", "7"},
      {Cell(-12.0), "-12", "-12"},
      {Cell(-0.0), "0", "0"},
      {Cell(1e20), "100000000000000000000", "100000000000000000000"},
      {Cell(12.5), "12.5", "12.5"},
      {Cell("T-07"), "T-07", "T-07"},
      {Cell(" 07 "), " 07 ", " 07 "},
      {Cell(), "nan", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plain_text(c.input));
    EXPECT_EQ(identifier_text(c.input), Cell(c.identifier));
    EXPECT_EQ(convert_value(c.input), Cell(c.converted));
  }
  // Two empty identifiers match each other; on whole columns the same forms apply.
  const Column ids = identifier_text(Column{Cell(), Cell(), Cell(3.0)});
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[2], Cell("3"));
  // The empty cell becomes the text "0", not the number 0, so it compares equal to a code stored
  // as "0".
  EXPECT_EQ(convert_value(Column{Cell(), Cell(8.0)}), (Column{Cell("0"), Cell("8")}));
}

}  // namespace
}  // namespace brae::valuation
