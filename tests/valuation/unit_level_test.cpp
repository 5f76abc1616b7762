// The level of a unit from its UC code, under each fold.
#include "valuation/unit_level.hpp"

#include <gtest/gtest.h>

#include "test_tables.hpp"

namespace brae::valuation {
namespace {

TEST(UnitLevel, LevelDigitUnderEachFold) {
  static const struct {
    Cell code;
    Cell kept, folded;  // LevelFold::None, LevelFold::FiveAndSixAsFour
  } cases[] = {
      {"N3L1", 3, 3},          {"N5T2", 5, 4},        {"N6L1", 6, 4},
      {"N0P13", 0, 0},         {"N9", 9, 9},          {"NCL1", Cell(), Cell()},
      {"Né1", Cell(), Cell()}, {"N", Cell(), Cell()}, {Cell(), Cell(), Cell()},
      {45, Cell(), Cell()},
  };
  Column codes;
  for (const auto& c : cases)
    codes.push_back(c.code);
  const Column kept = unit_level(codes, LevelFold::None);
  const Column folded = unit_level(codes, LevelFold::FiveAndSixAsFour);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(plain_text(cases[i].code));
    EXPECT_EQ(kept[i], cases[i].kept);
    EXPECT_EQ(folded[i], cases[i].folded);
    EXPECT_EQ(kept[i].kind(), cases[i].kept.kind());
  }
  // The residual value's level key folds 5 alone; a text is no level.
  EXPECT_EQ(fold_level(Cell(5.0), LevelFold::FiveAsFour), Cell(4));
  EXPECT_EQ(fold_level(Cell(6), LevelFold::FiveAsFour), Cell(6));
  EXPECT_EQ(fold_level(Cell("5"), LevelFold::FiveAndSixAsFour), Cell("5"));
}

}  // namespace
}  // namespace brae::valuation
