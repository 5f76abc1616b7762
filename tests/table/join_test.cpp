// Left joins and joins on the common columns: row order and multiplication,
// empty keys, column naming with suffixes, the marker and the relabelling.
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

class JoinTest : public ::testing::Test {
 protected:
  // Left: keys 17, empty, "17", 5 (and labels that are not 0..n-1).
  Table left = [] {
    Table t = testing::make_table("BRAFO", {{"IUA", Column{Cell(17), Cell(), Cell("17"), Cell(5)}},
                                            {"Valor", Column{Cell(1), Cell(2), Cell(3), Cell(4)}}});
    t.set_labels({10, 20, 30, 40});
    return t;
  }();
  // Right: 17.0 twice (in that order), an empty key, the text "17".
  Table right =
      testing::make_table("BRA0", {{"Valor", Column{Cell("a"), Cell("b"), Cell("c"), Cell("d")}},
                                   {"IUA", Column{Cell(17.0), Cell(), Cell(17), Cell("17")}}});
};

TEST_F(JoinTest, EachLeftRowOncePerMatchInRightOrder) {
  JoinOptions options;
  options.marker = "_merge";
  Table j = left_join(left, right, {"IUA"}, options);
  EXPECT_EQ(j.columns(), (Names{"IUA", "Valor_x", "Valor_y", "_merge"}));
  EXPECT_EQ(shown_rows(j), (Shown{
                               "17 | 1 | \"a\" | \"both\"",
                               "17 | 1 | \"c\" | \"both\"",
                               "∅ | 2 | \"b\" | \"both\"",
                               "\"17\" | 3 | \"d\" | \"both\"",
                               "5 | 4 | ∅ | \"left_only\"",
                           }));
  EXPECT_EQ(j.labels(), (Labels{0, 1, 2, 3, 4}));
  EXPECT_EQ(j.name(), "BRAFO");
  EXPECT_EQ(left.rows(), 4u);  // arguments unchanged
}

struct SuffixCase {
  const char* left_suffix;
  const char* right_suffix;
  Names columns;
};

TEST_F(JoinTest, SharedNonKeyNamesTakeTheirSidesSuffix) {
  static const SuffixCase cases[] = {
      {"_x", "_y", {"IUA", "Valor_x", "Valor_y"}},
      {"", "_BRA0", {"IUA", "Valor", "Valor_BRA0"}},
      {"_inv", "", {"IUA", "Valor_inv", "Valor"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left_suffix) + "/" + c.right_suffix);
    JoinOptions options;
    options.left_suffix = c.left_suffix;
    options.right_suffix = c.right_suffix;
    EXPECT_EQ(left_join(left, right, {"IUA"}, options).columns(), c.columns);
  }
  JoinOptions clash;
  clash.left_suffix = clash.right_suffix = "";
  EXPECT_THROW(left_join(left, right, {"IUA"}, clash), Error);
}

TEST_F(JoinTest, MultipleKeysAndMissingKeyColumns) {
  Table a = make_table("a", {{"k1", Column{Cell(1), Cell(1), Cell(2)}},
                             {"k2", Column{Cell("x"), Cell("y"), Cell("x")}}});
  Table b = make_table("b", {{"k2", Column{Cell("x"), Cell("x")}},
                             {"k1", Column{Cell(2.0), Cell(1)}},
                             {"v", Column{Cell(20), Cell(10)}}});
  EXPECT_EQ(shown_rows(left_join(a, b, {"k1", "k2"})),
            (Shown{"1 | \"x\" | 10", "1 | \"y\" | ∅", "2 | \"x\" | 20"}));
  EXPECT_EQ(shown_rows(join_common(a, b)), shown_rows(left_join(a, b, {"k1", "k2"})));
  try {
    left_join(a, b, {"k3"});
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "la hoja \"a\" no tiene la columna \"k3\"");
  }
  EXPECT_THROW(join_common(a, make_table("c", {{"z", Column{Cell(1)}}})), Error);
}

TEST(Join, EmptyTablesJoinToTheirColumns) {
  Table a("a", {"k", "v"});
  Table b("b", {"k", "w"});
  JoinOptions options;
  options.marker = "m";
  Table j = left_join(a, b, {"k"}, options);
  EXPECT_EQ(j.columns(), (Names{"k", "v", "w", "m"}));
  EXPECT_EQ(j.rows(), 0u);
  Table c = make_table("c", {{"k", Column{Cell(1)}}});
  EXPECT_EQ(shown_rows(left_join(c, b, {"k"}, options)), (Shown{"1 | ∅ | \"left_only\""}));
}

TEST(Join, ManyKeysAllFindTheirRows) {
  // Enough distinct keys to make the hash table grow several times.
  Table a("a"), b("b");
  Column ak, bk, bv;
  for (int i = 0; i < 5000; ++i) {
    ak.emplace_back(i % 2 ? Cell(i) : Cell("k" + std::to_string(i)));
    bk.emplace_back(i % 2 ? Cell(static_cast<double>(i)) : Cell("k" + std::to_string(i)));
    bv.emplace_back(i);
  }
  a.set("k", std::move(ak));
  b.set("k", std::move(bk));
  b.set("v", std::move(bv));
  Table j = left_join(a, b, {"k"});
  ASSERT_EQ(j.rows(), 5000u);
  for (std::size_t i = 0; i < j.rows(); ++i) {
    ASSERT_EQ(j["v"][i], Cell(static_cast<long long>(i))) << i;
  }
}

}  // namespace
}  // namespace brae
