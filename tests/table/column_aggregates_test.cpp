// Aggregates skip empty cells: a sum of none is 0, a max or min of none empty.
#include <gtest/gtest.h>

#include "table/column.hpp"
#include "table/error.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;

// Runs the four aggregates over small columns and compares the results as shown() text, which also
// tells a whole number from a fraction. A null sum marks a column that cannot be summed, so the
// loop skips that check and a separate test expects the error.
struct AggregateCase {
  const char* name;
  Column values;
  const char *sum, *max, *min;
  std::size_t count;
};

TEST(ColumnAggregates, Cases) {
  // In the mixed row the sum becomes the fraction 3.5, yet the min stays the whole 1, since the
  // winning cell keeps its kind.
  static const AggregateCase cases[] = {
      {"none", Column{}, "0", "∅", "∅", 0},
      {"only empty", Column{Cell(), Cell()}, "0", "∅", "∅", 0},
      {"wholes", Column{Cell(3), Cell(), Cell(-1)}, "2", "3", "-1", 2},
      {"mixed", Column{Cell(1), Cell(2.5), Cell()}, "3.5", "2.5", "1", 2},
      {"texts", Column{Cell("b"), Cell("a")}, nullptr, "\"b\"", "\"a\"", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sum) {
      EXPECT_EQ(shown(sum(c.values)), c.sum);
    }
    EXPECT_EQ(shown(max(c.values)), c.max);
    EXPECT_EQ(shown(min(c.values)), c.min);
    EXPECT_EQ(count(c.values), c.count);
  }
}

TEST(ColumnAggregates, TextsCannotBeSummedNorMixedWithNumbers) {
  EXPECT_THROW(sum(Column{Cell(1), Cell("a")}), Error);
  // max refuses the mix even though key_less could order a number before a text.
  EXPECT_THROW(max(Column{Cell(1), Cell("a")}), Error);
}

}  // namespace
}  // namespace brae
