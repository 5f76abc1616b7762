// Pivots and group sums: dropped rows, ascending order over mixed whole numbers
// and fractions, spread columns named by plain text, fill values.
#include <gtest/gtest.h>

#include "table/table.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::make_table;
using testing::shown_rows;

using Names = std::vector<std::string>;
using Labels = std::vector<std::int64_t>;
using Shown = std::vector<std::string>;

class PivotTest : public ::testing::Test {
 protected:
  // Category 2 appears as 2 and 2.0; a row lacks a category, one a year.
  Table table = make_table(
      "resumen",
      {{"Categoria", Column{Cell(2), Cell(1), Cell(2.0), Cell(), Cell(1), Cell(1), Cell(10)}},
       {"Año",
        Column{Cell(2020), Cell(2019), Cell(2019), Cell(2019), Cell(), Cell(2020), Cell(2019)}},
       {"Valor", Column{Cell(5), Cell(1.5), Cell(), Cell(100), Cell(100), Cell(7), Cell()}}});
};

struct PivotCase {
  const char* name;
  Aggregate aggregate;
  std::optional<Cell> fill;
  Shown rows;
};

TEST_F(PivotTest, AggregatesWithSpreadAndFill) {
  static const PivotCase cases[] = {
      // Sums count empty values as 0, so the 2/2019 group of one empty value is 0.
      {"sum", Aggregate::Sum, std::nullopt, {"1 | 1.5 | 7", "2 | 0 | 5", "10 | 0 | ∅"}},
      {"sum, fill 0", Aggregate::Sum, Cell(0), {"1 | 1.5 | 7", "2 | 0 | 5", "10 | 0 | 0"}},
      {"count", Aggregate::Count, std::nullopt, {"1 | 1 | 1", "2 | 0 | 1", "10 | 0 | ∅"}},
      // Max and min of only empty values are empty: those cells take the fill
      // value, and category 10, with no result at all, is dropped.
      {"max", Aggregate::Max, Cell(-1), {"1 | 1.5 | 7", "2 | -1 | 5"}},
      {"min", Aggregate::Min, std::nullopt, {"1 | 1.5 | 7", "2 | ∅ | 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PivotSettings settings;
    settings.index = {"Categoria"};
    settings.values = "Valor";
    settings.aggregate = c.aggregate;
    settings.spread = "Año";
    settings.fill = c.fill;
    Table p = pivot(table, settings);
    EXPECT_EQ(p.columns(), (Names{"Categoria", "2019", "2020"}));
    EXPECT_EQ(shown_rows(p), c.rows);
    Labels labels;
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      labels.push_back(static_cast<std::int64_t>(i));
    EXPECT_EQ(p.labels(), labels);
  }
}

TEST_F(PivotTest, WithoutSpreadOneValuesColumn) {
  // A group shows the key as its first row wrote it: (2.0, 2019) comes from the
  // third row, (2, 2020) from the first.
  PivotSettings settings;
  settings.index = {"Categoria", "Año"};
  settings.values = "Valor";
  Table p = pivot(table, settings);
  EXPECT_EQ(p.columns(), (Names{"Categoria", "Año", "Valor"}));
  EXPECT_EQ(shown_rows(p), (Shown{"1 | 2019 | 1.5", "1 | 2020 | 7", "2.0 | 2019 | 0",
                                  "2 | 2020 | 5", "10 | 2019 | 0"}));
}

TEST(Pivot, SpreadValuesAreOrderedByValueAndNamedByPlainText) {
  Table t = make_table("t", {{"k", Column{Cell("b"), Cell("a"), Cell("a"), Cell("a")}},
                             {"s", Column{Cell(10), Cell(2.5), Cell(2019.0), Cell("x")}},
                             {"v", Column{Cell(1), Cell(2), Cell(3), Cell(4)}}});
  PivotSettings settings;
  settings.index = {"k"};
  settings.values = "v";
  settings.spread = "s";
  Table p = pivot(t, settings);
  EXPECT_EQ(p.columns(), (Names{"k", "2.5", "10", "2019.0", "x"}));
  EXPECT_EQ(shown_rows(p), (Shown{"\"a\" | 2 | ∅ | 3 | 4", "\"b\" | ∅ | 1 | ∅ | ∅"}));
}

TEST(Pivot, EmptyInputAndErrors) {
  Table t("hoja", {"k", "v"});
  PivotSettings settings;
  settings.index = {"k"};
  settings.values = "v";
  Table p = pivot(t, settings);
  EXPECT_EQ(p.rows(), 0u);
  EXPECT_EQ(p.columns(), (Names{"k", "v"}));
  // A spread pivot of no rows has no spread columns; pivot_columns gives them.
  Table spread("hoja", {"k", "s", "v"});
  settings.spread = "s";
  EXPECT_EQ(pivot_columns(pivot(spread, settings), {"k", "a", "b"}).columns(),
            (Names{"k", "a", "b"}));
  const Table one = make_table(
      "hoja", {{"k", Column{Cell(1)}}, {"s", Column{Cell("a")}}, {"v", Column{Cell(2)}}});
  EXPECT_EQ(shown_rows(pivot_columns(pivot(one, settings), {"a", "k"})), (Shown{"2 | 1"}));
  settings.spread = "falta";
  EXPECT_THROW(pivot(t, settings), Error);
  Table texts = make_table("hoja", {{"k", Column{Cell(1)}}, {"v", Column{Cell("x")}}});
  settings.spread.reset();
  EXPECT_THROW(pivot(texts, settings), Error);
}

TEST(Pivot, ManyGroupsAndSpreadsTakeTheSparsePath) {
  // 300 x 300 distinct combinations over 300 rows: too sparse for a dense grid.
  Table t("t");
  Column k, s, v;
  for (int i = 0; i < 300; ++i) {
    k.emplace_back(299 - i);
    s.emplace_back(i);
    v.emplace_back(i);
  }
  t.set("k", std::move(k));
  t.set("s", std::move(s));
  t.set("v", std::move(v));
  PivotSettings settings;
  settings.index = {"k"};
  settings.values = "v";
  settings.spread = "s";
  settings.fill = Cell(0);
  Table p = pivot(t, settings);
  ASSERT_EQ(p.rows(), 300u);
  ASSERT_EQ(p.width(), 301u);
  EXPECT_EQ(p.column(0)[0], Cell(0));
  EXPECT_EQ(p["299"][0], Cell(299));
  EXPECT_EQ(p["0"][299], Cell(0));
  EXPECT_EQ(p["5"][0], Cell(0));
  EXPECT_EQ(sum(p["7"]), Cell(7));
}

TEST(GroupSum, EmptyKeysDroppedAndGroupsAscending) {
  Table t = make_table(
      "formato10_CC",
      {{"Tipo Inventario",
        Column{Cell("INVA"), Cell("BRAFO"), Cell("INVA"), Cell(), Cell("INVA"), Cell("BRAFO")}},
       {"Año entrada operación",
        Column{Cell(2021), Cell(2020), Cell(2020.0), Cell(2020), Cell(2021), Cell()}},
       {"ValorReconocido", Column{Cell(1), Cell(), Cell(2.5), Cell(9), Cell(3), Cell(9)}}});
  Table g = group_sum(t, {"Tipo Inventario", "Año entrada operación"}, "ValorReconocido");
  EXPECT_EQ(g.columns(), (Names{"Tipo Inventario", "Año entrada operación", "ValorReconocido"}));
  EXPECT_EQ(shown_rows(g),
            (Shown{"\"BRAFO\" | 2020 | 0", "\"INVA\" | 2020.0 | 2.5", "\"INVA\" | 2021 | 4"}));
  EXPECT_EQ(g.labels(), (Labels{0, 1, 2}));
  t.set("ValorReconocido", Column{Cell(1), Cell("x"), Cell(), Cell(), Cell(), Cell()});
  EXPECT_THROW(group_sum(t, {"Tipo Inventario"}, "ValorReconocido"), Error);
}

}  // namespace
}  // namespace brae
