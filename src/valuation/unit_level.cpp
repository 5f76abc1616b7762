// The level of a unit from its UC code; see unit_level.hpp.
#include "valuation/unit_level.hpp"

namespace brae::valuation {

namespace {

// Levels of the national transmission system, and where a fold files them.
constexpr std::int64_t kLevelFive = 5;
constexpr std::int64_t kLevelSix = 6;
constexpr std::int64_t kFiledLevel = 4;

}  // namespace

Cell fold_level(const Cell& level, LevelFold fold) {
  if (fold == LevelFold::None) return level;
  const bool folded = equal(level, Cell(kLevelFive)) ||
                      (fold == LevelFold::FiveAndSixAsFour && equal(level, Cell(kLevelSix)));
  return folded ? Cell(kFiledLevel) : level;
}

Cell level_of_character(const Cell& second_character, LevelFold fold) {
  if (!second_character.is_text()) return Cell();
  const std::string_view c = second_character.as_text();
  if (c.size() != 1 || c[0] < '0' || c[0] > '9') return Cell();
  return fold_level(Cell(static_cast<std::int64_t>(c[0] - '0')), fold);
}

Column unit_level(const Column& unit_codes, LevelFold fold) {
  Column levels = second_char(unit_codes);
  for (Cell& level : levels)
    level = level_of_character(level, fold);
  return levels;
}

}  // namespace brae::valuation
