// Cells: storage of texts (inline and shared), key equality and its hash, the
// ascending key order and the plain text of each kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

#include "table/cell.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;

// Checks a Cell from its storage up to its use as a key. Texts of 0 to 1000 characters pass
// through copy, move and assignment, so that both inline and shared storage are exercised.
// Equality and hash_value are tested as a pair because a hash set finds a key only when the two
// agree, and key_less must in turn treat equal keys as ties. The tests with case arrays put each
// case in a SCOPED_TRACE, so a failure names the case that broke.
TEST(Cell, TextsOfEveryLengthSurviveCopiesAndMoves) {
  for (std::size_t length : {0, 1, 13, 14, 15, 40, 1000}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    // A different last character reveals a text that lost its tail. The guard is needed because
    // back() on an empty string is undefined.
    if (length > 0) text.back() = 'y';
    Cell original(text);
    Cell copy = original;
    Cell moved = std::move(copy);
    Cell assigned;
    assigned = moved;
    assigned = assigned;  // self-assignment keeps the text
    EXPECT_TRUE(original.is_text());
    EXPECT_EQ(moved.as_text(), text);
    EXPECT_EQ(assigned.as_text(), text);
    // Reading the moved-from cell is deliberate: a move must leave the empty value behind, even
    // for a text.
    EXPECT_TRUE(copy.empty());
  }
}

TEST(Cell, NanIsTheEmptyValueAndInfinityIsKept) {
  // Since NaN becomes the empty value, it equals itself as a key, which a raw double NaN would
  // not.
  EXPECT_TRUE(Cell(std::nan("")).empty());
  EXPECT_TRUE(Cell(std::numeric_limits<double>::infinity()).is_float());
}

struct EqualityCase {
  Cell a, b;
  bool equal;
};

TEST(Cell, KeyEqualityComparesKindAndValue) {
  // Whole numbers have to be compared exactly: converting 2^53 + 1 to a double would round it to
  // 2^53 and report a match.
  static const EqualityCase cases[] = {
      {Cell(2), Cell(2.0), true},
      {Cell(2), Cell(2.5), false},
      {Cell("5"), Cell(5), false},
      {Cell(), Cell(), true},
      {Cell(), Cell(0), false},
      {Cell(""), Cell(), false},
      {Cell("abc"), Cell("abc"), true},
      {Cell(std::string(30, 'a')), Cell(std::string(30, 'a')), true},
      {Cell(std::string(30, 'a')), Cell(std::string(29, 'a')), false},
      // 2^53 + 1 is no double: it must not equal the double 2^53.
      {Cell(9007199254740993LL), Cell(9007199254740992.0), false},
      {Cell(9007199254740992LL), Cell(9007199254740992.0), true},
      {Cell(std::numeric_limits<double>::infinity()), Cell(std::numeric_limits<long long>::max()),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.a) + " == " + shown(c.b));
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    // Only equal pairs are held to the same hash, as 2 and 2.0 must be. Unequal keys may collide,
    // so nothing is asserted for them.
    if (c.equal) {
      EXPECT_EQ(hash_value(c.a), hash_value(c.b));
    }
  }
}

TEST(Cell, EqualKeysMeetInAHashSet) {
  // 2 and "2" stay separate keys, while the lookup of 2.0 finds the whole 2.
  std::unordered_set<Cell, CellHash> set{Cell(2), Cell("2"), Cell()};
  EXPECT_EQ(set.count(Cell(2.0)), 1u);
  EXPECT_EQ(set.count(Cell()), 1u);
  EXPECT_EQ(set.count(Cell(2.5)), 0u);
  EXPECT_EQ(set.size(), 3u);
}

TEST(Cell, KeyOrderPutsNumbersByValueThenTextsThenEmpty) {
  // "10" comes before "9" because texts compare character by character, not as numbers.
  const Cell ordered[] = {Cell(-1.5), Cell(1), Cell(1.5), Cell(2), Cell("10"), Cell("9"), Cell()};
  for (std::size_t i = 0; i < std::size(ordered); ++i) {
    for (std::size_t j = 0; j < std::size(ordered); ++j) {
      SCOPED_TRACE(shown(ordered[i]) + " < " + shown(ordered[j]));
      // Each pair is tried in both directions, and each cell against itself, where i < j is false.
      // Sorting needs that strictness.
      EXPECT_EQ(key_less(ordered[i], ordered[j]), i < j);
    }
  }
  EXPECT_FALSE(key_less(Cell(2), Cell(2.0)));
  EXPECT_FALSE(key_less(Cell(2.0), Cell(2)));
}

struct PlainTextCase {
  Cell cell;
  const char* text;
};

TEST(Cell, PlainText) {
  const double inf = std::numeric_limits<double>::infinity();
  // A fraction keeps its ".0", so 7 and 7.0 print differently. Exponents begin at 1e16 and at
  // 0.00001, and 0.1 + 0.2 needs 17 digits to read back as the same double.
  static const PlainTextCase cases[] = {
      {Cell(7), "7"},
      {Cell(-12), "-12"},
      {Cell(7.0), "7.0"},
      {Cell(2019.0), "2019.0"},
      {Cell(12.5), "12.5"},
      {Cell(0.1), "0.1"},
      {Cell(0.1 + 0.2), "0.30000000000000004"},
      {Cell(-0.25), "-0.25"},
      {Cell(0.0001), "0.0001"},
      {Cell(0.00001), "1e-05"},
      {Cell(1e15), "1000000000000000.0"},
      {Cell(1e16), "1e+16"},
      {Cell(1.5e300), "1.5e+300"},
      {Cell(inf), "inf"},
      {Cell(-inf), "-inf"},
      {Cell(), "nan"},
      {Cell("T-07"), "T-07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(plain_text(c.cell), c.text);
  }
}

TEST(Cell, SharedTextMemoryIsSplitAmongItsHolders) {
  Cell a(std::string(100, 'x'));
  // This must be read before the copy below: a second holder halves the figure that each cell
  // reports.
  std::size_t alone = a.heap_bytes();
  Cell b = a;
  EXPECT_GE(alone, 100u);
  EXPECT_EQ(a.heap_bytes(), alone / 2);
  EXPECT_EQ(Cell("short").heap_bytes(), 0u);
}

}  // namespace
}  // namespace brae
