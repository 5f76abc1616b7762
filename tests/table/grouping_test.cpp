// Grouping on every path of the key coding: small and wide ranges of whole
// numbers, fractions equal to whole numbers, other fractions, texts and empty
// cells, and combinations of key columns too many for a direct array. Results
// are checked against a plain pairwise grouping of the same rows.
#include <gtest/gtest.h>

#include <map>

#include "table/table.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;
using testing::shown_rows;

// Index of the first earlier row with equal keys (key equality of Cell), by
// comparing every pair: the reference the hashed grouping must agree with.
std::vector<std::size_t> reference_groups(const Table& t, const std::vector<std::string>& keys) {
  std::vector<std::size_t> first(t.rows());
  for (std::size_t r = 0; r < t.rows(); ++r) {
    first[r] = r;
    for (std::size_t q = 0; q < r; ++q) {
      bool same = true;
      for (const std::string& k : keys)
        same = same && t[k][q] == t[k][r];
      if (same) {
        first[r] = q;
        break;
      }
    }
  }
  return first;
}

Cell key_value(int kind, int i) {
  switch (kind) {
    case 0:
      return Cell(i % 7);  // small range
    case 1:
      return Cell(static_cast<long long>(i % 5) * 1'000'000'000'000LL);  // wide range
    case 2:
      return Cell(static_cast<double>(i % 4));  // fractions equal to whole numbers
    case 3:
      return i % 3 == 0 ? Cell() : Cell(0.5 + i % 3);  // other fractions and empty
    case 4:
      return Cell("k" + std::to_string(i % 6));
    default:
      return i % 2 ? Cell(i % 4) : Cell(std::to_string(i % 4));  // 1 and "1" differ
  }
}

TEST(Grouping, DeduplicateAgreesWithPairwiseComparison) {
  for (int kind_a = 0; kind_a < 6; ++kind_a) {
    for (int kind_b = 0; kind_b < 6; ++kind_b) {
      SCOPED_TRACE(std::to_string(kind_a) + "/" + std::to_string(kind_b));
      Table t("t");
      Column a, b, row;
      for (int i = 0; i < 120; ++i) {
        a.push_back(key_value(kind_a, i * 7 + 1));
        b.push_back(key_value(kind_b, i * 3));
        row.emplace_back(i);
      }
      t.set("a", std::move(a));
      t.set("b", std::move(b));
      t.set("row", std::move(row));
      std::vector<std::size_t> first = reference_groups(t, {"a", "b"});
      std::vector<std::string> expected;
      for (std::size_t r = 0; r < t.rows(); ++r) {
        if (first[r] == r) expected.push_back(std::to_string(r));
      }
      EXPECT_EQ(shown(deduplicate(t, {"a", "b"}, Keep::First)["row"]), expected);
    }
  }
}

TEST(Grouping, ManyCombinationsOfTwoKeysGroupAndSortCorrectly) {
  // 400 distinct values in each key and 400 * 400 possible pairs: the pairs are
  // grouped through a hash map, not a direct array.
  Table t("t");
  Column a, b, v;
  for (int i = 0; i < 800; ++i) {
    a.emplace_back((i * 37) % 400);
    b.emplace_back(static_cast<double>((i * 11) % 400));
    v.emplace_back(1);
  }
  t.set("a", std::move(a));
  t.set("b", std::move(b));
  t.set("v", std::move(v));
  std::map<std::pair<long long, long long>, long long> expected;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    expected[{t["a"][r].as_int(), static_cast<long long>(t["b"][r].as_double())}] += 1;
  }
  Table g = group_sum(t, {"a", "b"}, "v");
  ASSERT_EQ(g.rows(), expected.size());
  std::size_t r = 0;
  for (const auto& [key, total] : expected) {
    SCOPED_TRACE(r);
    EXPECT_EQ(g["a"][r], Cell(key.first));
    EXPECT_EQ(g["b"][r], Cell(key.second));
    EXPECT_EQ(g["v"][r], Cell(total));
    ++r;
  }
}

TEST(Grouping, WideRangesAndTextsOrderAscending) {
  Table t = testing::make_table(
      "t", {{"k", Column{Cell(5'000'000'000'000LL), Cell("b"), Cell(-3), Cell(2.5), Cell("a"),
                         Cell(-3.0), Cell(), Cell(5'000'000'000'000.0)}},
            {"v", Column{Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Cell(7), Cell(8)}}});
  EXPECT_EQ(shown_rows(group_sum(t, {"k"}, "v")),
            (std::vector<std::string>{"-3 | 9", "2.5 | 4", "5000000000000 | 9", "\"a\" | 5",
                                      "\"b\" | 2"}));
}

TEST(LongTables, FiltersAndJoinsSplitAcrossThreadsKeepRowOrder) {
  // Long enough for comparisons and column gathers to run on several threads.
  constexpr int kRows = 300'000;
  Table t("t");
  Column key, type;
  for (int i = 0; i < kRows; ++i) {
    key.emplace_back(i);
    type.emplace_back(i % 3 == 0 ? "BRAFO" : "INVA");
  }
  t.set("k", std::move(key));
  t.set("Tipo Inventario", std::move(type));
  Table brafo = t.filter(eq(t["Tipo Inventario"], Cell("BRAFO")));
  ASSERT_EQ(brafo.rows(), static_cast<std::size_t>(kRows / 3));
  for (std::size_t r = 0; r < brafo.rows(); r += 997) {
    ASSERT_EQ(brafo["k"][r], Cell(static_cast<long long>(3 * r)));
    ASSERT_EQ(brafo.labels()[r], static_cast<std::int64_t>(3 * r));
  }
  Table right("r");
  Column rk, rv;
  for (int i = kRows - 1; i >= 0; i -= 2) {
    rk.emplace_back(i);
    rv.emplace_back(-i);
  }
  right.set("k", std::move(rk));
  right.set("v", std::move(rv));
  Table joined = left_join(t, right, {"k"});
  ASSERT_EQ(joined.rows(), static_cast<std::size_t>(kRows));
  for (std::size_t r = 0; r < joined.rows(); r += 1009) {
    ASSERT_EQ(joined["k"][r], Cell(static_cast<long long>(r)));
    ASSERT_EQ(joined["v"][r], r % 2 ? Cell(-static_cast<long long>(r)) : Cell());
  }
}

}  // namespace
}  // namespace brae
