// Tests on columns (comparisons, membership, emptiness), masks and a test used
// as a number.
#include <gtest/gtest.h>

#include "table/column.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;

// Pins down the rules for tests on columns: numbers compare by value, a text does not equal a
// number, and an empty cell fails every comparison but not-equal. Each ComparisonCase gives eq, lt
// and gt for a pair of cells, from which the test derives ne, le and ge. The later tests combine
// the resulting masks, look cells up in short and long lists, and turn a mask into numbers.
struct ComparisonCase {
  Cell a, b;
  bool eq, lt, gt;
};

TEST(ColumnTests, ComparisonsAreFalseForEmptyAndAcrossKinds) {
  static const ComparisonCase cases[] = {
      {Cell(2), Cell(2.0), true, false, false},  {Cell(1), Cell(1.5), false, true, false},
      {Cell(3.5), Cell(3), false, false, true},  {Cell("a"), Cell("b"), false, true, false},
      {Cell("5"), Cell(5), false, false, false}, {Cell(), Cell(), false, false, false},
      {Cell(), Cell(0), false, false, false},    {Cell(0), Cell(), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.a) + " vs " + shown(c.b));
    Column a{c.a};
    EXPECT_EQ(eq(a, c.b)[0], c.eq);
    EXPECT_EQ(ne(a, c.b)[0], !c.eq);  // not-equal negates equal, so it holds for empty
    EXPECT_EQ(lt(a, c.b)[0], c.lt);
    EXPECT_EQ(gt(a, c.b)[0], c.gt);
    EXPECT_EQ(le(a, c.b)[0], c.lt || c.eq);
    EXPECT_EQ(ge(a, c.b)[0], c.gt || c.eq);
    // Column against column must answer as column against a single value does.
    Column b{c.b};
    EXPECT_EQ(eq(a, b)[0], c.eq);
    EXPECT_EQ(ne(a, b)[0], !c.eq);
    EXPECT_EQ(lt(a, b)[0], c.lt);
    EXPECT_EQ(ge(a, b)[0], c.gt || c.eq);
  }
}

TEST(ColumnTests, NegationOfAFalseTestOnEmptyIsTrue) {
  Column a{Cell(), Cell(1)};
  // gt gives {0, 1} here, so its negation selects the empty row as well as any row that is not
  // greater.
  EXPECT_EQ(!gt(a, Cell(0)), (Mask{1, 0}));
  EXPECT_EQ(gt(a, Cell(0)) | is_empty(a), (Mask{1, 1}));
  EXPECT_EQ(gt(a, Cell(0)) & not_empty(a), (Mask{0, 1}));
}

TEST(ColumnTests, MembershipNeverHoldsForEmpty) {
  Column a{Cell("INVA"), Cell("BRAFO"), Cell(), Cell(2.0), Cell("2")};
  EXPECT_EQ(isin(a, {Cell("INVA"), Cell("INVTR"), Cell(2)}), (Mask{1, 0, 0, 1, 0}));
  // Long lists go through a hash set: same answers.
  std::vector<Cell> many;
  for (int i = 0; i < 50; ++i)
    many.emplace_back(i);
  many.emplace_back("BRAFO");
  // The list now holds an empty cell too, and the empty row still does not match it.
  many.emplace_back();
  EXPECT_EQ(isin(a, many), (Mask{0, 1, 0, 1, 0}));
}

TEST(ColumnTests, ATestUsedAsANumberCountsOneOrZero) {
  Mask m = eq(Column{Cell(1), Cell(), Cell(2)}, Cell(1));
  EXPECT_EQ(shown(as_number(m)), (std::vector<std::string>{"1", "0", "0"}));
  EXPECT_EQ(shown(sum(as_number(m) * Cell(5))), "5");
  EXPECT_EQ(m.count(), 1u);
  EXPECT_TRUE(m.any());
  // Parentheses build three rows of 0; braces would list the rows themselves.
  EXPECT_FALSE(Mask(3, 0).any());
}

}  // namespace
}  // namespace brae
