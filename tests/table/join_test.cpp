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

// Checks left_join and join_common on small tables with written results, then on long ones with
// computed results. A left row appears once per matching right row, or once with empty cells when
// none matches, and the left order comes first, the right order second. Keys match by value, so 17
// meets 17.0 but not the text "17", and an empty key meets an empty key. The fixture's two tables
// share the column "Valor" besides the key, which brings the suffixes into play. The last tests
// cover the limit kMaxJoinRows on the length of a result.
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
  // Four left rows give five: key 17 matches right rows 0 and 2, the empty key and "17" match one
  // row each, and 5 matches none but is kept.
  Table j = left_join(left, right, {"IUA"}, options);
  EXPECT_EQ(j.columns(), (Names{"IUA", "Valor_x", "Valor_y", "_merge"}));
  EXPECT_EQ(shown_rows(j), (Shown{
                               "17 | 1 | \"a\" | \"both\"",
                               "17 | 1 | \"c\" | \"both\"",
                               "∅ | 2 | \"b\" | \"both\"",
                               "\"17\" | 3 | \"d\" | \"both\"",
                               "5 | 4 | ∅ | \"left_only\"",
                           }));
  // The joined rows are numbered afresh from 0; the left labels 10 to 40 are not carried over.
  EXPECT_EQ(j.labels(), (Labels{0, 1, 2, 3, 4}));
  EXPECT_EQ(j.name(), "BRAFO");
  EXPECT_EQ(left.rows(), 4u);  // arguments unchanged
}

// The suffixes for the two sides and the column names they must produce; the key "IUA" stays bare
// because it appears once in the result.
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
  // With both suffixes empty, the two "Valor" columns would have the same name, so the join
  // throws.
  clash.left_suffix = clash.right_suffix = "";
  EXPECT_THROW(left_join(left, right, {"IUA"}, clash), Error);
}

TEST_F(JoinTest, MultipleKeysAndMissingKeyColumns) {
  Table a = make_table("a", {{"k1", Column{Cell(1), Cell(1), Cell(2)}},
                             {"k2", Column{Cell("x"), Cell("y"), Cell("x")}}});
  // The right table has its key columns in the other order and its rows reversed, so keys must be
  // paired by name and the result must follow the left rows.
  Table b = make_table("b", {{"k2", Column{Cell("x"), Cell("x")}},
                             {"k1", Column{Cell(2.0), Cell(1)}},
                             {"v", Column{Cell(20), Cell(10)}}});
  EXPECT_EQ(shown_rows(left_join(a, b, {"k1", "k2"})),
            (Shown{"1 | \"x\" | 10", "1 | \"y\" | ∅", "2 | \"x\" | 20"}));
  // The columns in common are k1 and k2, so join_common must give the same rows as naming them.
  EXPECT_EQ(shown_rows(join_common(a, b)), shown_rows(left_join(a, b, {"k1", "k2"})));
  try {
    left_join(a, b, {"k3"});
    FAIL() << "no error";
  } catch (const Error& e) {
    // Neither table has k3, and the error names the left one.
    EXPECT_STREQ(e.what(), "la hoja \"a\" no tiene la columna \"k3\"");
  }
  // Without a column in common there is no key to join on, which is an error and not a join of
  // every row with every row.
  EXPECT_THROW(join_common(a, make_table("c", {{"z", Column{Cell(1)}}})), Error);
}

TEST(Join, EmptyTablesJoinToTheirColumns) {
  Table a("a", {"k", "v"});
  Table b("b", {"k", "w"});
  JoinOptions options;
  options.marker = "m";
  Table j = left_join(a, b, {"k"}, options);
  // The right columns and the marker are present even when no row exists to fill them.
  EXPECT_EQ(j.columns(), (Names{"k", "v", "w", "m"}));
  EXPECT_EQ(j.rows(), 0u);
  Table c = make_table("c", {{"k", Column{Cell(1)}}});
  // A right table without rows leaves w empty and marks the row "left_only".
  EXPECT_EQ(shown_rows(left_join(c, b, {"k"}, options)), (Shown{"1 | ∅ | \"left_only\""}));
}

TEST(Join, ManyKeysAllFindTheirRows) {
  // Enough distinct keys to make the hash table grow several times.
  Table a("a"), b("b");
  Column ak, bk, bv;
  for (int i = 0; i < 5000; ++i) {
    // Odd keys are whole numbers on the left and fractions of equal value on the right, so 3 must
    // find 3.0; even keys are texts such as "k4".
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
    // Both tables list the keys in the same order and each key once, so row i must bring back the
    // value i.
    ASSERT_EQ(j["v"][i], Cell(static_cast<long long>(i))) << i;
  }
}

// `count` cells of one value.
Column repeated(const Cell& value, std::size_t count) {
  return Column(count, value);
}

// One join that must be refused: name is the caller's words for the join, empty for the default
// "la unión", and message is the whole error expected.
struct LongJoinCase {
  const char* what;
  Table left;
  Table right;
  std::vector<std::string> keys;
  std::string name;
  const char* message;
};

TEST(Join, ResultLongerThanASheetIsRefusedNamingTheKeyThatRepeatsMost) {
  // Key 17 gives 1024 * 1025 = 1,049,600 rows and key 5 gives 1 * 2 more, hence the 1,049,602 of
  // the message, which must blame 17. The repeated key is 17 on the left and 17.0 on the right,
  // and the message shows it as the right table writes it.
  Column two_keys_left = repeated(Cell(17), 1024), two_keys_right = repeated(Cell(17.0), 1025);
  two_keys_left.emplace_back(5);
  two_keys_right.emplace_back(5);
  two_keys_right.emplace_back(5);
  const LongJoinCase cases[] = {
      {"tables named, the join not",
       make_table("formato5", {{"IUA", repeated(Cell("T-1"), 1024)}}),
       make_table("BRA0", {{"IUA", repeated(Cell("T-1"), 1025)}}),
       {"IUA"},
       "",
       "la unión de la hoja \"formato5\" con \"BRA0\" por \"IUA\" daría 1049600 filas, más de "
       "las 1048575 que caben en una hoja: el valor \"T-1\" está en 1024 filas de la hoja y en "
       "1025 "
       "de \"BRA0\""},
      {"the join named, on two keys, the worst of two repeated ones",
       make_table("formato6", {{"IUS", two_keys_left}, {"NT", repeated(Cell("x"), 1025)}}),
       make_table("", {{"NT", repeated(Cell("x"), 1027)}, {"IUS", two_keys_right}}),
       {"IUS", "NT"},
       "el cruce con la lista",
       "el cruce con la lista de la hoja \"formato6\" por \"IUS\", \"NT\" daría 1049602 filas, "
       "más de las 1048575 que caben en una hoja: los valores \"17.0\", \"x\" están en 1024 filas "
       "de la hoja y en 1025 de otra tabla"},
      {"empty keys, which match one another",
       make_table("", {{"k", repeated(Cell(), 2000)}}),
       make_table("", {{"k", repeated(Cell(), 600)}}),
       {"k"},
       "",
       "la unión de la tabla con otra tabla por \"k\" daría 1200000 filas, más de las 1048575 que "
       "caben en una hoja: el valor \"(vacío)\" está en 2000 filas de la tabla y en 600 de otra "
       "tabla"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JoinOptions options;
    options.name = c.name;
    try {
      left_join(c.left, c.right, c.keys, options);
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Join, ResultsUpToTheLengthOfASheetAreJoinedInOrder) {
  // Long enough to be probed in slices on several threads: four keys, the last
  // of them twelve times on the right, so that 262,144 rows give 983,040.
  constexpr std::size_t kLeftRows = 1 << 18;
  Column left_keys, left_rows, right_keys, right_rows;
  for (std::size_t l = 0; l < kLeftRows; ++l) {
    left_keys.emplace_back(static_cast<long long>(l % 4));
    left_rows.emplace_back(static_cast<long long>(l));
  }
  for (long long key : {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}) {
    // The row number is taken before the key is added, so it starts at 0 and r holds each right
    // row's own position.
    right_rows.emplace_back(static_cast<long long>(right_keys.size()));
    right_keys.emplace_back(key);
  }
  const Table left = make_table("a", {{"k", left_keys}, {"l", left_rows}});
  Table right = make_table("b", {{"k", right_keys}, {"r", right_rows}});
  const Table j = left_join(left, right, {"k"});
  std::vector<std::int64_t> expected_left, expected_right;
  // Comparing every left row with every right row gives the expected pairs in the order the join
  // must keep, without relying on the join's own hashing or slices.
  for (std::size_t l = 0; l < kLeftRows; ++l) {
    for (std::size_t r = 0; r < right_keys.size(); ++r) {
      if (right_keys[r] == left_keys[l]) {
        expected_left.push_back(static_cast<std::int64_t>(l));
        expected_right.push_back(static_cast<std::int64_t>(r));
      }
    }
  }
  // Each key has 65,536 left rows; keys 0, 1 and 2 match once and key 3 twelve times, so the total
  // is 65,536 * 15.
  ASSERT_EQ(j.rows(), 983'040u);
  for (std::size_t i = 0; i < j.rows(); ++i) {
    ASSERT_EQ(j["l"][i].as_int(), expected_left[i]) << i;
    ASSERT_EQ(j["r"][i].as_int(), expected_right[i]) << i;
  }
  // One more repeat makes 1,048,576 rows, one past a sheet's.
  right.add_row({Cell(3), Cell(15)});
  // Key 3 now matches thirteen times, so the total becomes 65,536 * 16 and the join must throw.
  EXPECT_THROW(left_join(left, right, {"k"}), Error);

  // Exactly a sheet's rows; and a longer left table that the join does not grow.
  const Table one = make_table("a", {{"k", Column{Cell("a")}}});
  EXPECT_EQ(
      left_join(one, make_table("b", {{"k", repeated(Cell("a"), kMaxJoinRows)}}), {"k"}).rows(),
      kMaxJoinRows);
  const Table longer = make_table("a", {{"k", repeated(Cell("a"), kMaxJoinRows + 1)}});
  // With no right rows to match, each left row appears once, and a result above kMaxJoinRows is
  // accepted because its length comes from the left table alone.
  EXPECT_EQ(left_join(longer, Table("b", {"k"}), {"k"}).rows(), kMaxJoinRows + 1);
}

}  // namespace
}  // namespace brae
