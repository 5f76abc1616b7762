// A valued workbook edited by a reviewer: a note where no table reads the cell
// is left alone, a summed value must be a number (the error names the sheet,
// the column, the worksheet row, the asset and the value), the substation
// levels are read as whole numbers, and the texts "inf" and "-inf" that module
// 1 writes for infinite values are read back as those values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "reference/parameters.hpp"
#include "summary/summary.hpp"
#include "summary_fixtures.hpp"
#include "table/error.hpp"

namespace brae::summary {
namespace {

using ::testing::HasSubstr;
using testing::kEmpty;
using testing::make_table;
using testing::summary_cell;

// "IUA ajustado" is included because the errors checked below name the asset of the row, such as
// "L-1".
const std::vector<std::string> kColumns = {
    "Tipo Inventario", "IUA ajustado",          "NT",
    "Categoria",       "Año entrada operación", "ValorReconocido"};
// Adds the low levels and shares that the split reads; cells in the transformer rows below follow
// this order.
const std::vector<std::string> kTransformerColumns = {
    "Tipo Inventario",       "IUA ajustado",   "NT",           "Categoria",
    "Año entrada operación", "Nivel baja 1",   "Nivel baja 2", "FactorSecundarioVerif",
    "FactorTerciarioVerif",  "ValorReconocido"};

// The file name given here is the one the error messages are expected to quote.
Workbook empty_inventory() {
  return testing::inventory_without_rows("OR_revisado.xlsx", kColumns);
}

// Holds what is needed to build one table: sheet name, column names and rows. A test case lists
// only the sheets it changes.
struct Sheet {
  const char* name;
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

struct Edit {
  const char* what;
  // These replace the sheets without rows in an otherwise empty inventory.
  std::vector<Sheet> sheets;
  const char* message;  // a part of the error; empty when the summary goes through
  // When it goes through: a cell of INVA N2, category 7, "Año2".
  double inva_n2_cat7_2020;
};

// A line summed at INVA N2, category 7, 2020: 100.
const std::vector<Cell> kSummedLine = {"INVA", "L-0", 2, 7, 2020, 100};

// A text in a value or share column fails the run only if that cell would enter a sum. Each
// harmless case has a counterpart that differs in little more than whether its row is summed.
TEST(ReviewedEdits, ANoteIsRefusedOnlyWhereItWouldBeSummed) {
  // An unsplit transformer adds its 5 to the line's 100, giving 105, and its noted shares are
  // never used. A split one whose second low level is empty gives 50 x 1 = 50 at level 2, and the
  // share noted for the other part does no harm. With that low level set to 3 the same note is an
  // error. The control centre cases expect 0 because their values go to category 10, not to the
  // category 7 cell that is read.
  const Edit cases[] = {
      {"a note on a row of another type",
       {{"formato7_UC_lineas", kColumns, {kSummedLine, {"CRIFO", "L-1", 2, 7, 2020, "revisar"}}}},
       "",
       100},
      {"a note on a row of level 5",
       {{"formato7_UC_lineas", kColumns, {kSummedLine, {"INVA", "L-1", 5, 7, 2020, "revisar"}}}},
       "",
       100},
      {"a note on a row without category",
       {{"formato7_UC_lineas", kColumns, {kSummedLine, {"INVA", "L-1", 2, kEmpty, 2020, "?"}}}},
       "",
       100},
      {"a note on a summed row",
       {{"formato7_UC_lineas", kColumns, {kSummedLine, {"INVA", "L-1", 2, 7, 2021, "revisar"}}}},
       "en el archivo \"OR_revisado.xlsx\", hoja \"formato7_UC_lineas\", columna "
       "\"ValorReconocido\", fila 3, activo \"L-1\", el valor \"revisar\" no es un número, y el "
       "resumen lo suma",
       0},
      {"a share noted on a transformer that is not split",
       {{"formato7_UC_lineas", kColumns, {kSummedLine}},
        {"formato4_UC_transformadores",
         kTransformerColumns,
         {{"INVA", "T-1", 2, 7, 2020, 2, kEmpty, "ver", "ver", 5}}}},
       "",
       105},
      {"a share noted on a part that reaches no table",
       {{"formato4_UC_transformadores",
         kTransformerColumns,
         {{"INVA", "T-1", 10, 7, 2020, 2, kEmpty, 1, "ver", 50}}}},
       "",
       50},
      {"a share noted on a part that is summed",
       {{"formato4_UC_transformadores",
         kTransformerColumns,
         {{"INVA", "T-1", 10, 7, 2020, 2, 3, 0.5, "ver", 50}}}},
       "columna \"FactorTerciarioVerif\", fila 2, activo \"T-1\", el valor \"ver\"",
       0},
      {"a value noted on a transformer that is split",
       {{"formato4_UC_transformadores",
         kTransformerColumns,
         {{"INVA", "T-1", 10, 7, 2020, 2, 3, 0.5, 0.5, "ver"}}}},
       "columna \"ValorReconocido\", fila 2, activo \"T-1\", el valor \"ver\"",
       0},
      {"a control centre noted on a row of another type",
       {{"formato6_UC_SE", kColumns, {{"INVA", "S-1", 2, 3, 2020, 0}}},
        {"formato10_CC",
         kColumns,
         {{"INVA", "C-1", 0, 10, 2020, 8}, {"otro", "C-2", 0, 10, 2020, "?"}}}},
       "",
       0},
      {"a control centre noted on a spread row",
       {{"formato6_UC_SE", kColumns, {{"INVA", "S-1", 2, 3, 2020, 0}}},
        {"formato10_CC", kColumns, {{"INVA", "C-1", 0, 10, 2020, "?"}}}},
       "hoja \"formato10_CC\", columna \"ValorReconocido\", fila 2, activo \"C-1\", el valor \"?\"",
       0},
      {"a substation level that is no whole number",
       {{"formato6_UC_SE",
         kColumns,
         {{"INVA", "S-1", 2, 3, 2020, 0}, {"INVA", "S-2", "N3", 3, 2020, 0}}}},
       "hoja \"formato6_UC_SE\", columna \"NT\", fila 3, activo \"S-2\", el valor \"N3\" no es un "
       "nivel de tensión entero",
       0},
  };
  for (const Edit& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, since a run changes the sheets of the workbook it is given.
    Workbook dfs = empty_inventory();
    for (const Sheet& sheet : c.sheets)
      dfs.add(sheet.name, make_table(sheet.name, sheet.columns, sheet.rows));
    std::ostringstream out;
    try {
      const Summary summary = sum_inv_val(dfs, out);
      // Reaching this line with a non-empty message means that an expected error did not occur.
      EXPECT_STREQ(c.message, "") << "the summary went through";
      // A family is indexed from 0, so element 1 is the level 2 table.
      EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[1], 7, "Año2").as_double(),
                       c.inva_n2_cat7_2020);
    } catch (const Error& error) {
      // Needed because every text contains the empty string: without this check an unexpected
      // error would satisfy the next line.
      EXPECT_NE(std::string(c.message), "") << error.what();
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
  }
}

// The number 2.5 is read as 2 and the text "3" as 3, so there are two levels to share the control
// centre's value.
TEST(ReviewedEdits, SubstationLevelsReadAsWholeNumbersSpreadTheControlCentres) {
  Workbook dfs = empty_inventory();
  // The substation values are 0, so these rows supply levels and add nothing to the sums.
  dfs.add("formato6_UC_SE",
          make_table("formato6_UC_SE", kColumns,
                     {{"INVA", "S-1", 2.5, 3, 2020, 0}, {"INVA", "S-2", "3", 3, 2020, 0}}));
  dfs.add("formato10_CC", make_table("formato10_CC", kColumns, {{"INVA", "C-1", 0, 10, 2020, 8}}));
  std::ostringstream out;
  const Summary summary = sum_inv_val(dfs, out);
  // Levels 3 and 2: the control centre's 8 in halves.
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[2], 10, "Año2").as_double(), 4);
  EXPECT_DOUBLE_EQ(summary_cell(summary.df_sum_INVA[1], 10, "Año2").as_double(), 4);
}

// Infinity may come in through the value or through the share; either way the product has to be
// infinite with the right sign, for example 100 x "inf".
TEST(ReviewedEdits, InfiniteValuesWrittenAsTextsAreReadBack) {
  static const struct {
    Cell value;
    Cell share;
    double sum;
  } cases[] = {
      {"inf", 1, HUGE_VAL},
      {"-inf", 1, -HUGE_VAL},
      {100, "inf", HUGE_VAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plain_text(c.value) + " x " + plain_text(c.share));
    Workbook dfs = empty_inventory();
    // The transformer is split, and only its first part, at level 2, is checked. These columns
    // have no exit year, so the BRAFO row is counted under its entry year 2020, which is "Año2".
    dfs.add("formato4_UC_transformadores",
            make_table("formato4_UC_transformadores", kTransformerColumns,
                       {{"BRAFO", "T-1", 10, 7, 2020, 2, 3, c.share, 0, c.value}}));
    std::ostringstream out;
    const Summary summary = sum_inv_val(dfs, out);
    const Cell cell = summary_cell(summary.df_sum_BRAFO[1], 7, "Año2");
    // A text "inf" that was passed through unread would be caught here.
    ASSERT_TRUE(cell.is_number()) << plain_text(cell);
    // An exact comparison also tells plus from minus infinity.
    EXPECT_EQ(cell.as_double(), c.sum);
  }
}

}  // namespace
}  // namespace brae::summary
