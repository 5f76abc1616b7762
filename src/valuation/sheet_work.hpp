// One sheet's work in a valuation run: its valued table made by its rule, and
// handed on.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include "valuation/freed_memory.hpp"
#include "valuation/input_sheets.hpp"
#include "valuation/run_state.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

//! One sheet's work: its place in the sheet order, its progress and warning
//! lines as the rule printed them, the error that ended its valuation, and the
//! error its valued table met when handed on.
struct SheetWork {
  std::size_t place = 0;
  std::string sheet;
  bool passed_through = false;
  std::ostringstream lines;
  std::exception_ptr error;
  std::exception_ptr hand_on_error;
};

//! The sheet's valued table; none when it has no rows to value. `dropped`
//! grows by the memory of the input sheet when it is dropped.
std::optional<Table> value_input_sheet(InputSheets& dfs, SheetWork& work, RunState& state,
                                       std::size_t& dropped);

//! Hands a valued sheet on; `dropped` is the memory of the tables its rule
//! dropped, to which the sheet's own is added once it is gone.
void hand_on(SheetWork& work, Table valued, std::size_t dropped, const ValuedSheetSink& take,
             FreedMemory& freed);

//! Gives the pages of freed memory back to the system.
void give_back_freed_memory() noexcept;

}  // namespace brae::valuation
