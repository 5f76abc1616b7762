// The frame every UC sheet rule follows, and the table that describes a rule.
//
// A sheet is valued in these steps, in this order: cross-reference the BRAFO
// rows with the BRA0 and join the UC catalogue (the substation sheet joins its
// catalogue first, because its cross-reference takes the catalogue's "TipoUC"),
// clean the numeric columns, add the factor and level columns with the sheet's
// check function, set "NT" from the unit's level, value every row by the
// sheet's formula, and last value the BRAFO rows by their residual value. A
// rule is its table of columns plus, where the sheet needs them, its own steps,
// each run at a fixed point of the frame. The rows given are not changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valuation/recognised_value.hpp"
#include "valuation/run_state.hpp"
#include "valuation/unit_level.hpp"

namespace brae::valuation {

enum class CatalogueJoin { AfterCrossReference, BeforeCrossReference };

//! A sheet's own steps, each at its point of the frame; most sheets have none.
struct SheetSteps {
  //! On the rows as read, before anything else: refuse what a later step would
  //! read wrongly, while the error can still name the worksheet row. The error
  //! ends the run when the step that reads those cells comes, so that the lines
  //! of the steps before it are printed first: after the cleaning, or, with
  //! `rows_as_read_at_join`, before `after_join`.
  void (*rows_as_read)(const Table& rows) = nullptr;
  bool rows_as_read_at_join = false;
  //! On a copy of the rows, before the cross-reference.
  void (*before_cross_reference)(Table& rows) = nullptr;
  //! After the cross-reference and the catalogue join, before cleaning.
  void (*after_join)(Table& df, RunState& state) = nullptr;
  //! After cleaning, before the check function.
  void (*before_check)(Table& df) = nullptr;
  //! After "NT", before "ValorReconocido".
  void (*before_value)(Table& df, RunState& state) = nullptr;
  //! After "ValorReconocido", before the residual value.
  void (*after_value)(Table& df, RunState& state) = nullptr;
  //! On the valued sheet.
  void (*after_residual)(const Table& valued, RunState& state) = nullptr;
};

struct SheetRule {
  std::string_view sheet;
  CatalogueJoin catalogue_join = CatalogueJoin::AfterCrossReference;
  //! The sheet name given to the catalogue lookup, when it is given one.
  std::optional<std::string_view> catalogue_sheet = std::nullopt;
  //! Columns cleaned, in this order.
  std::vector<std::string> cleaned = {};
  //! Adds "FactorValorReconocido" and "NT_UC".
  Table& (*check)(Table&) = nullptr;
  //! "NT" from the UC code's level digit; none where the sheet's steps set it.
  std::optional<LevelFold> level = std::nullopt;
  //! "ValorReconocido" of every row, BRAFO rows included.
  ValueFormula value = {};
  //! Operands used as read (not cleaned) on every row, and on BRAFO rows only:
  //! a text there is found on the rows as read, naming the worksheet row, and
  //! refused after the cleaning (the check function and the residual value read
  //! them).
  std::vector<std::string> read_as_is = {};
  std::vector<std::string> read_as_is_brafo = {};
  SheetSteps steps = {};
};

//! The valued sheet of the rows of the three inventory types (labels as read);
//! no rows give no valued sheet (an empty table).
Table value_sheet(const Table& rows, RunState& state, const SheetRule& rule);

}  // namespace brae::valuation
