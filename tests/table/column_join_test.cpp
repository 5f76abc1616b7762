// join_columns gives exactly the general left join, with the sheet held once.
#include "table/column_join.hpp"

#include <gtest/gtest.h>

#include "table_of_rows.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown_rows;

using testing::make_table;

TEST(ColumnJoin, GivesTheGeneralLeftJoin) {
  // The year 2020.0 in the last row equals the key 2020, and two rows have an empty part in their
  // key, so both kinds of match are put to the test.
  const Table sheet = make_table("formato6_UC_SE", {"IUS", "Año", "Num_Bahias"},
                                 {{Cell("0001"), Cell(2020), Cell(1)},
                                  {Cell("0002"), Cell(), Cell(2)},
                                  {Cell(), Cell(2020), Cell(3)},
                                  {Cell("0001"), Cell(2020.0), Cell(4)}});
  static const struct {
    const char* name;
    std::vector<std::vector<Cell>> right_rows;
    std::vector<std::string> right_columns;
  } cases[] = {
      {"unique keys",
       {{Cell("0001"), Cell(2020), Cell(1)}, {Cell("0002"), Cell(), Cell(0)}},
       {"IUS", "Año", "tiene_AG"}},
      {"a repeated key",
       {{Cell("0001"), Cell(2020), Cell(1)}, {Cell("0001"), Cell(2020), Cell(0)}},
       {"IUS", "Año", "tiene_AG"}},
      {"a column both sides carry",
       {{Cell("0001"), Cell(2020), Cell(7)}},
       {"IUS", "Año", "Num_Bahias"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Table right = make_table("flags", c.right_columns, c.right_rows);
    // join_columns changes its first argument, so each case works on a copy and the sheet stays
    // whole for left_join and the next case.
    Table joined = sheet;
    join_columns(joined, right, {"IUS", "Año"});
    const Table expected = left_join(sheet, right, {"IUS", "Año"});
    EXPECT_EQ(joined.columns(), expected.columns());
    EXPECT_EQ(shown_rows(joined), shown_rows(expected));
    EXPECT_EQ(joined.labels(), expected.labels());
  }
}

}  // namespace
}  // namespace brae
