// The installation-cost lookup: chapter routing, row order, column sets,
// duplicates and unmatched codes, and the errors for missing columns.
#include <gtest/gtest.h>

#include "error_of.hpp"
#include "reference/catalogues.hpp"
#include "table/error.hpp"

namespace brae::reference {
namespace {

// add_unit fills its cells by position in this list, so a change of order here must be carried
// over to the indexes there.
const std::vector<std::string> kCatalogueColumns = {
    "Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",   "Categoria",
    "DescripcionUC",       "TipoUC",         "Configuracion",    "AreaReconocida", "TipoBahiaCelda",
    "TipoBahiaCeldaMC",    "TipoLinea",      "EsConductor"};

//! A catalogue row: code, installed value, category; the other columns tell the
//! chapter apart ("DescripcionUC" names it).
void add_unit(Table& catalogue, const char* code, const char* value, int category,
              const char* chapter) {
  // Starts with every cell empty. Positions 7, 9 and 10 ("Configuracion", "TipoBahiaCelda" and
  // "TipoBahiaCeldaMC") are not filled below and stay empty.
  std::vector<Cell> row(kCatalogueColumns.size());
  row[0] = Cell(code);
  row[1] = Cell(value);
  row[2] = Cell(1000.5);
  row[3] = Cell(20.0);
  row[4] = Cell(category);
  row[5] = Cell(chapter);
  row[6] = Cell("Bahia");
  row[8] = Cell(75.0);
  row[11] = Cell("Aerea");
  row[12] = Cell(1);
  catalogue.add_row(std::move(row));
}

// The codes are chosen to tell the routes apart. N4L93 and N2L1 are in both chapters with
// different values, so the result shows which one was read. N6L1 is in chapter 15 alone, N1T1 and
// N2S1 in chapter 14 alone, and N2S1 is listed there twice.
Catalogues sample_catalogues() {
  Catalogues c{Table("UC_Capitulo14.csv", kCatalogueColumns),
               Table("UC_Capitulo15.csv", kCatalogueColumns)};
  add_unit(c.UC_cap14_df, "N4L93", "1.000,5", 7, "cap14");
  add_unit(c.UC_cap14_df, "N2L1", "2.000", 7, "cap14");
  add_unit(c.UC_cap14_df, "N1T1", "300", 11, "cap14");
  add_unit(c.UC_cap14_df, "N2S1", "10", 3, "cap14 primera");
  add_unit(c.UC_cap14_df, "N2S1", "20", 3, "cap14 segunda");
  add_unit(c.UC_cap15_df, "N4L93", "1.500,5", 7, "cap15");
  add_unit(c.UC_cap15_df, "N2L1", "9.999", 7, "cap15");
  add_unit(c.UC_cap15_df, "N6L1", "7.000", 7, "cap15");
  return c;
}

// Numbers the rows from 1 in "IUA ajustado" in the order given. The lookup reorders and repeats
// rows, and this number lets a test tell which input row a result row came from.
Table inventory(const std::vector<std::pair<Cell, Cell>>& code_and_str) {
  Table t("formato7_UC_lineas", {"IUA ajustado", "Unidad Constructiva", "STR construcción"});
  int id = 1;
  for (const auto& [code, str] : code_and_str)
    t.add_row({Cell(id++), code, str});
  return t;
}

TEST(CostLookup, RoutesRowsToTheirChapter) {
  // Chapter 15 needs two things at once: the exact text "*S*" and a code of a high enough level.
  // N4L93 and N6L1 go there with the mark, while N2L1 and N1T1 stay in chapter 14 even with it. A
  // change of case or a leading space in the mark sends the row to chapter 14. N6L1 with "N" is
  // looked up in chapter 14, which lacks it, and is not tried in chapter 15 afterwards.
  static const struct {
    Cell code;
    Cell str;
    const char* chapter;  // "" when neither catalogue row applies
  } cases[] = {
      {Cell("N4L93"), Cell("*S*"), "cap15"},
      {Cell("N4L93"), Cell("S"), "cap14"},
      {Cell("N4L93"), Cell("*s*"), "cap14"},
      {Cell("N4L93"), Cell(" *S*"), "cap14"},
      {Cell("N4L93"), Cell(), "cap14"},
      {Cell("N2L1"), Cell("*S*"), "cap14"},  // level 2 stays in chapter 14
      {Cell("N6L1"), Cell("*S*"), "cap15"},
      {Cell("N6L1"), Cell("N"), ""},  // only in chapter 15: not looked up there
      {Cell("N1T1"), Cell("*S*"), "cap14"},
      {Cell(), Cell("*S*"), ""},
      {Cell("n4L93"), Cell("*S*"), ""},  // codes match exactly
  };
  const Catalogues catalogues = sample_catalogues();
  for (const auto& c : cases) {
    SCOPED_TRACE(plain_text(c.code) + " / " + plain_text(c.str));
    // This sheet's column set includes "DescripcionUC", which the sample catalogues use to name
    // their chapter.
    const Table result = df_cost_inst(catalogues, inventory({{c.code, c.str}}), "formato6_UC_SE");
    // A row without a match is kept, with its catalogue columns empty, so the count is one in
    // every case.
    ASSERT_EQ(result.rows(), 1u);
    const Cell& chapter = result.at(0, "DescripcionUC");
    if (*c.chapter) {
      EXPECT_EQ(chapter, Cell(c.chapter));
    } else {
      EXPECT_TRUE(chapter.empty());
      EXPECT_TRUE(result.at(0, "ValorInstalado").empty());
      EXPECT_TRUE(result.at(0, "Categoria").empty());
    }
  }
}

TEST(CostLookup, ChapterFourteenRowsFirstEachInInputOrder) {
  const Catalogues catalogues = sample_catalogues();
  const Table input = inventory({{Cell("N4L93"), Cell("*S*")},
                                 {Cell("N2L1"), Cell("*S*")},
                                 {Cell("N6L1"), Cell("*S*")},
                                 {Cell("N4L93"), Cell("")},
                                 {Cell("N1T1"), Cell("")}});
  const Table result = df_cost_inst(catalogues, input, "formato7_UC_lineas");
  ASSERT_EQ(result.rows(), 5u);
  // Input rows 1 and 3 (N4L93 and N6L1, both marked "*S*") go to chapter 15. Rows 2, 4 and 5 stay
  // in chapter 14 and come first, which gives 2, 4, 5, 1, 3: within each chapter the input order
  // holds.
  const std::vector<Cell> expected_ids = {Cell(2), Cell(4), Cell(5), Cell(1), Cell(3)};
  for (std::size_t r = 0; r < expected_ids.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(result.at(r, "IUA ajustado"), expected_ids[r]);
  }
  // Position 3 is input row 1. The value is chapter 15's; chapter 14 lists the same code with
  // 1.000,5.
  EXPECT_EQ(result.at(3, "ValorInstalado"), Cell("1.500,5"));
  // The joined table is numbered afresh from 0; the row labels do not carry over the input
  // positions.
  EXPECT_EQ(result.labels(), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
  // Input columns first, then the sheet's set in its order.
  EXPECT_EQ(result.columns(),
            (std::vector<std::string>{"IUA ajustado", "Unidad Constructiva", "STR construcción",
                                      "ValorInstalado", "Categoria", "DescripcionUC", "TipoLinea",
                                      "EsConductor"}));
  // The input is left as it was.
  EXPECT_EQ(input.width(), 3u);
  EXPECT_EQ(input.at(0, "IUA ajustado"), Cell(1));

  // Both rows belong to chapter 14, so the empty chapter 15 part must add no row and leave the
  // order as it was. The call also gives no sheet.
  const Table one_chapter =
      df_cost_inst(catalogues, inventory({{Cell("N1T1"), Cell("")}, {Cell("N2L1"), Cell("")}}));
  ASSERT_EQ(one_chapter.rows(), 2u);
  EXPECT_EQ(one_chapter.at(0, "IUA ajustado"), Cell(1));
  EXPECT_EQ(one_chapter.at(1, "IUA ajustado"), Cell(2));
}

TEST(CostLookup, CodeListedTwiceGivesTwoRowsInCatalogueOrder) {
  const Table result = df_cost_inst(sample_catalogues(),
                                    inventory({{Cell("N2S1"), Cell("")}, {Cell("N1T1"), Cell("")}}),
                                    "formato6_UC_SE");
  // Two input rows give three: N2S1 matches two catalogue rows and its input row is repeated for
  // each, so "IUA ajustado" reads 1, 1, 2. Code that uses the result cannot assume one row per
  // input row.
  ASSERT_EQ(result.rows(), 3u);
  EXPECT_EQ(result.at(0, "DescripcionUC"), Cell("cap14 primera"));
  EXPECT_EQ(result.at(1, "DescripcionUC"), Cell("cap14 segunda"));
  EXPECT_EQ(result.at(0, "IUA ajustado"), Cell(1));
  EXPECT_EQ(result.at(1, "IUA ajustado"), Cell(1));
  EXPECT_EQ(result.at(2, "IUA ajustado"), Cell(2));
}

TEST(CostLookup, ColumnSetOfEachSheet) {
  // Transformers and compensations take "CostoInstalacion" where the other sheets here take
  // "ValorInstalado". The last three cases show the smallest set, which is also what a call
  // without a sheet gets.
  static const struct {
    std::optional<std::string_view> sheet;
    std::vector<std::string> added;
  } cases[] = {
      {"formato4_UC_transformadores",
       {"CostoInstalacion", "ValorUnitMVA", "Categoria", "DescripcionUC"}},
      {"formato5_UC_compensaciones", {"CostoInstalacion", "Categoria", "DescripcionUC"}},
      {"formato6_UC_SE",
       {"ValorInstalado", "Categoria", "DescripcionUC", "TipoUC", "Configuracion", "AreaReconocida",
        "TipoBahiaCelda", "TipoBahiaCeldaMC"}},
      {"formato10_CC", {"ValorInstalado", "Categoria", "AreaReconocida"}},
      {"formato8_UC_eq_linea", {"ValorInstalado", "Categoria"}},
      {"formato12_redes_N1", {"ValorInstalado", "Categoria"}},
      {std::nullopt, {"ValorInstalado", "Categoria"}},
  };
  const Catalogues catalogues = sample_catalogues();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet.value_or("(sin hoja)"));
    const Table result = df_cost_inst(catalogues, inventory({{Cell("N4L93"), Cell("")}}), c.sheet);
    // The input's own columns come first and unchanged, and the sheet's set is appended in the
    // order listed, so the comparison covers order as well as presence.
    std::vector<std::string> expected = {"IUA ajustado", "Unidad Constructiva", "STR construcción"};
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(result.columns(), expected);
  }
}

TEST(CostLookup, InputCarryingACatalogueColumnGetsSuffixes) {
  Table input = inventory({{Cell("N4L93"), Cell("")}});
  input.set("Categoria", Cell(99));
  const Table result = df_cost_inst(sample_catalogues(), input);
  // Neither side keeps the plain name: the input's column becomes "Categoria_x" and the
  // catalogue's "Categoria_y". Code that reads "Categoria" after such a lookup finds no column.
  EXPECT_FALSE(result.has("Categoria"));
  EXPECT_EQ(result.at(0, "Categoria_x"), Cell(99));
  EXPECT_EQ(result.at(0, "Categoria_y"), Cell(7));
}

TEST(CostLookup, MissingColumnsAreNamed) {
  Catalogues without_type = sample_catalogues();
  // Dropped from chapter 15 only; chapter 14 still has it, so the message must pick the right
  // catalogue.
  without_type.UC_cap15_df.drop("TipoUC");
  // No row goes to chapter 15, and the lookup still fails.
  const Table chapter14_only = inventory({{Cell("N2L1"), Cell("")}});
  EXPECT_EQ(error_of([&] { df_cost_inst(without_type, chapter14_only, "formato6_UC_SE"); }),
            "el catálogo \"UC_Capitulo15.csv\" no tiene la columna \"TipoUC\"");
  // A set without that column does not need it.
  EXPECT_NO_THROW(df_cost_inst(without_type, chapter14_only, "formato7_UC_lineas"));

  Catalogues without_value = sample_catalogues();
  without_value.UC_cap14_df.drop("ValorInstalado");
  // Without a sheet the set is "ValorInstalado" and "Categoria", so the first of them is missed
  // here.
  EXPECT_EQ(error_of([&] { df_cost_inst(without_value, chapter14_only); }),
            "el catálogo \"UC_Capitulo14.csv\" no tiene la columna \"ValorInstalado\"");

  for (const char* column : {"Unidad Constructiva", "STR construcción"}) {
    SCOPED_TRACE(column);
    // Built again on each pass, so that one column at a time is missing and the message can name
    // no other.
    Table input = inventory({{Cell("N2L1"), Cell("")}});
    input.drop(column);
    EXPECT_EQ(error_of([&] { df_cost_inst(sample_catalogues(), input, "formato7_UC_lineas"); }),
              std::string("la hoja \"formato7_UC_lineas\" no tiene la columna \"") + column + "\"");
  }
}

}  // namespace
}  // namespace brae::reference
