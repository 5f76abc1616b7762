// Stack, row orders from masks, deduplicate, overlay and label alignment.
#include <gtest/gtest.h>

#include "table/table.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::make_table;
using testing::shown;
using testing::shown_rows;

using Names = std::vector<std::string>;
using Labels = std::vector<std::int64_t>;
using Shown = std::vector<std::string>;

// Checks the operations that rearrange or combine whole rows, and above all what happens to their
// labels. stack, move_rows_to_end and deduplicate carry each row's label along with its cells,
// while overlay and align_by_label use labels, not positions, to decide which rows of two tables
// belong together. The labels are therefore set by hand wherever position and label must differ.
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
  // Labels are not renumbered: b's only row keeps its 7 after the 0 and 1 of a.
  EXPECT_EQ(s.labels(), (Labels{0, 1, 7}));
  // With b first, its columns z and x lead and y follows, so the order of the arguments sets the
  // order of both columns and rows.
  EXPECT_EQ(shown_rows(stack(b, a)), (Shown{"3.5 | 3 | ∅", "∅ | 1 | \"a\"", "∅ | 2 | \"b\""}));
  EXPECT_EQ(stack(std::vector<const Table*>{}).rows(), 0u);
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
