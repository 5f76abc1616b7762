// A chain of sheets valued one after another on one thread, sharing the run
// state: the substation rule reads the transformer table of the same run.
#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <vector>

#include "valuation/freed_memory.hpp"
#include "valuation/input_sheets.hpp"
#include "valuation/run_state.hpp"
#include "valuation/sheet_work.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

//! Work started beside the calling thread: on a thread of its own, or later.
using Beside = std::function<void(std::function<void()>)>;

//! Values the chain's sheets in sheet order. Each sheet prints into its own
//! buffer; after a failure the chain's later sheets are not processed, as in a
//! run sheet by sheet. Each valued sheet is handed on as soon as it is made,
//! so that it need not be held until the run ends; a sheet that a later sheet
//! of the chain follows is handed on `beside` the chain, so that the later
//! sheet's rule need not wait for it. Once `left` is set, what the chain has
//! not started is left undone: the run fails before it is of use.
void value_chain(InputSheets& dfs, const std::vector<SheetWork*>& chain, RunState& state,
                 std::ostream& out, const ValuedSheetSink& take, FreedMemory& freed,
                 const std::atomic<bool>& left, const Beside& beside);

}  // namespace brae::valuation
