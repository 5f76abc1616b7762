// Stack, row orders from masks, deduplicate, overlay and label alignment.
#include <gtest/gtest.h>

#include "table/table.hpp"
#include "table/thread_budget.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::make_table;
using testing::shown;
using testing::shown_rows;

using Names = std::vector<std::string>;
using Labels = std::vector<std::int64_t>;
using Shown = std::vector<std::string>;

TEST(Stack, ColumnsInOrderOfFirstAppearanceAndLabelsUnchanged) {
  Table a =
      make_table("INVA", {{"x", Column{Cell(1), Cell(2)}}, {"y", Column{Cell("a"), Cell("b")}}});
  Table b = make_table("BRAFO", {{"z", Column{Cell(3.5)}}, {"x", Column{Cell(3)}}});
  b.set_labels({7});
  Table c("vacía", {"w"});
  Table s = stack({&a, &b, &c});
  EXPECT_EQ(s.name(), "INVA");
  EXPECT_EQ(s.columns(), (Names{"x", "y", "z", "w"}));
  EXPECT_EQ(shown_rows(s), (Shown{"1 | \"a\" | ∅ | ∅", "2 | \"b\" | ∅ | ∅", "3 | ∅ | 3.5 | ∅"}));
  EXPECT_EQ(s.labels(), (Labels{0, 1, 7}));
  EXPECT_EQ(shown_rows(stack(b, a)), (Shown{"3.5 | 3 | ∅", "∅ | 1 | \"a\"", "∅ | 2 | \"b\""}));
  EXPECT_EQ(stack(std::vector<const Table*>{}).rows(), 0u);

  // Appended in place, the rows and labels are the stack's; the table keeps
  // its name.
  Table in_place = a;
  in_place.append_rows({&b, &c});
  EXPECT_EQ(in_place.name(), "INVA");
  EXPECT_EQ(in_place.columns(), s.columns());
  EXPECT_EQ(shown_rows(in_place), shown_rows(s));
  EXPECT_EQ(in_place.labels(), s.labels());
}

// Tables long enough for their columns to be shared among threads stack and
// reorder as they do on the calling thread alone, long texts included.
TEST(Stack, LongTablesStackAndReorderAlikeWithAndWithoutThreadsToBorrow) {
  constexpr long long kRows = 60000;
  Column numbers, texts, other;
  for (long long i = 0; i < kRows; ++i) {
    numbers.push_back(Cell(i));
    texts.push_back(Cell("un texto largo, fuera de la celda, " + std::to_string(i % 97)));
    other.push_back(Cell(static_cast<double>(i) / 4));
  }
  const Table a = make_table("a", {{"n", numbers}, {"t", texts}, {"o", other}});
  const Table b = make_table("b", {{"t", texts}, {"n", numbers}});
  std::vector<std::size_t> backwards(kRows), repeated(kRows);
  for (std::size_t r = 0; r < kRows; ++r) {
    backwards[r] = kRows - 1 - r;
    repeated[r] = r / 2;
  }
  const auto results = [&] {
    std::vector<Shown> out = {shown_rows(stack(a, b))};
    Table appended = a;
    appended.append_rows({&b});
    EXPECT_EQ(shown_rows(appended), out[0]);
    for (const auto& rows : {backwards, repeated}) {
      Table reordered = a;
      reordered.reorder(rows);
      EXPECT_EQ(reordered.labels(), a.take(rows).labels());
      out.push_back(shown_rows(reordered));
      out.push_back(shown_rows(a.take(rows)));
      // Rows appended into the room a reorder set aside.
      Table roomy = a;
      roomy.reorder(rows, b.rows());
      roomy.append_rows({&b});
      EXPECT_EQ(shown_rows(roomy), shown_rows(stack(a.take(rows), b)));
      EXPECT_EQ(roomy.labels(), stack(a.take(rows), b).labels());
    }
    return out;
  };
  const std::vector<Shown> shared = results();
  ASSERT_EQ(shared[0].size(), 2 * kRows);
  EXPECT_EQ(shared[0][kRows], "0 | " + shown(texts[0]) + " | ∅");
  EXPECT_EQ(shared[1], shared[2]);
  EXPECT_EQ(shared[3], shared[4]);
  EXPECT_EQ(shared[1][0], shown_rows(a)[kRows - 1]);
  const BorrowedThreads everything(machine_cores());
  EXPECT_EQ(results(), shared);
}

TEST(RowOrder, TheRowsOfAMaskMoveToTheEnd) {
  const Mask last{1, 0, 1, 0, 0};
  EXPECT_EQ(rows_where(last), (std::vector<std::size_t>{0, 2}));
  // Both groups keep their own order: the unmarked rows 1, 3, 4 come first, then the marked rows 0
  // and 2.
  EXPECT_EQ(order_with_rows_last(last), (std::vector<std::size_t>{1, 3, 4, 0, 2}));
  Table t = make_table("t", {{"x", Column{Cell(1), Cell(2), Cell(3), Cell(4), Cell(5)}}});
  t.set_labels({10, 11, 12, 13, 14});
  move_rows_to_end(t, last);
  EXPECT_EQ(shown(t["x"]), (Shown{"2", "4", "5", "1", "3"}));
  EXPECT_EQ(t.labels(), (Labels{11, 13, 14, 10, 12}));
  // A mask of one row does not fit a table of five, and the call throws.
  EXPECT_THROW(move_rows_to_end(t, Mask{1}), Error);
}

// The last rows of a table replaced by another's are the stack of the rows
// kept and that table: a column it lacks empty there, one only it has appended.
TEST(RowOrder, TheLastRowsReplacedByAnotherTablesRows) {
  Table t = make_table("t", {{"x", Column{Cell(1), Cell(2), Cell(3)}},
                             {"y", Column{Cell("a"), Cell("b"), Cell("c")}}});
  t.set_labels({10, 11, 12});
  const Table tail =
      make_table("u", {{"z", Column{Cell(9.5), Cell(8.5)}}, {"x", Column{Cell(7), Cell(8)}}});
  const Table expected = stack(t.take({0}), tail);
  replace_last_rows(t, 1, tail);
  EXPECT_EQ(t.columns(), (Names{"x", "y", "z"}));
  EXPECT_EQ(shown_rows(t), shown_rows(expected));
  EXPECT_EQ(shown_rows(t), (Shown{"1 | \"a\" | ∅", "7 | ∅ | 9.5", "8 | ∅ | 8.5"}));
  EXPECT_EQ(t.labels(), (Labels{10, 0, 1}));
  EXPECT_THROW(replace_last_rows(t, 0, tail), Error);
}

TEST(Deduplicate, FirstOrLastOfEqualRowsKeepingOrderAndLabels) {
  Table t = make_table(
      "t", {{"k", Column{Cell(1), Cell(), Cell(1.0), Cell(), Cell("1"), Cell(2)}},
            {"v", Column{Cell("a"), Cell("b"), Cell("c"), Cell("d"), Cell("e"), Cell("f")}}});
  // Rows 0 and 2 share the key 1, since 1 equals 1.0, and rows 1 and 3 share the empty key; the
  // text "1" is a key of its own.
  Table first = deduplicate(t, {"k"}, Keep::First);
  EXPECT_EQ(shown(first["v"]), (Shown{"\"a\"", "\"b\"", "\"e\"", "\"f\""}));
  EXPECT_EQ(first.labels(), (Labels{0, 1, 4, 5}));
  // Keep::Last picks rows 2 and 3 of those pairs, and the kept rows stay in table order.
  Table last = deduplicate(t, {"k"}, Keep::Last);
  EXPECT_EQ(shown(last["v"]), (Shown{"\"c\"", "\"d\"", "\"e\"", "\"f\""}));
  EXPECT_EQ(last.labels(), (Labels{2, 3, 4, 5}));
  Table both = deduplicate(t, {"k", "v"}, Keep::First);
  // v differs in every row, so no two rows agree on both keys and all six stay.
  EXPECT_EQ(both.rows(), 6u);
  EXPECT_THROW(deduplicate(t, {"falta"}, Keep::First), Error);
}

TEST(Overlay, NonEmptyCellsOfTheOtherReplaceByLabelAndColumn) {
  Table t = make_table("t", {{"a", Column{Cell(1), Cell(2), Cell(3)}},
                             {"b", Column{Cell("x"), Cell("y"), Cell("z")}}});
  t.set_labels({10, 11, 12});
  Table other = make_table(
      "o", {{"b", Column{Cell("Y"), Cell(), Cell("Q")}}, {"c", Column{Cell(9), Cell(9), Cell(9)}}});
  // Label 11 puts "Y" in the second row, the empty cell at 12 leaves "z" alone, and 99 has no row
  // in t. Column c is not in t and is not added.
  other.set_labels({11, 12, 99});
  overlay(t, other);
  EXPECT_EQ(t.columns(), (Names{"a", "b"}));
  EXPECT_EQ(shown_rows(t), (Shown{"1 | \"x\"", "2 | \"Y\"", "3 | \"z\""}));
}

TEST(AlignByLabel, PairsRowsOfTwoTablesByLabel) {
  Table source = make_table("s", {{"v", Column{Cell(1), Cell(2)}}});
  source.set_labels({5, 3});
  Table target = make_table("t", {{"w", Column{Cell(0), Cell(0), Cell(0)}}});
  target.set_labels({3, 4, 5});
  // The result has one cell per target row: label 3 finds 2, label 4 is not in the source and
  // gives an empty cell, and label 5 finds 1.
  EXPECT_EQ(shown(align_by_label(source, "v", target)), (Shown{"2", "∅", "1"}));
}

}  // namespace
}  // namespace brae
