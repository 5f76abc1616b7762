// The voltage level of a constructive unit, read from its UC code: the second
// character is the level digit ("N4L93" is a unit of level 4). Levels 5 and 6
// are those of the national transmission system; some rules file them under
// level 4, others keep them as they are, which the fold says.
#pragma once

#include "table/table.hpp"

namespace brae::valuation {

enum class LevelFold {
  None,              //!< 5 and 6 stay 5 and 6 ("NT" of most sheets)
  FiveAndSixAsFour,  //!< "NT_UC", and "NT" of substation units
  FiveAsFour,        //!< the level key of the residual value
};

//! A level as the fold files it: the number 5 (and 6) as 4, any other cell
//! unchanged.
Cell fold_level(const Cell& level, LevelFold fold);

//! The level of a UC code's second character (as second_char gives it): a
//! digit as its number, folded; empty for any other character or none.
Cell level_of_character(const Cell& second_character, LevelFold fold);

//! The level digit of each UC code as a number 0 to 9, folded; empty where the
//! second character is no digit or the code is shorter (or no text).
Column unit_level(const Column& unit_codes, LevelFold fold);

}  // namespace brae::valuation
