// The chains of sheets of a valuation run, each valued on one thread with its
// own state (the transformer and substation sheets in one chain, every other
// sheet in a chain of its own), started as soon as the first sheet of each has
// come, while the later sheets are still being read.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

#include "reference/catalogues.hpp"
#include "valuation/input_sheets.hpp"
#include "valuation/run_state.hpp"
#include "valuation/sheet_work.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

//! A chain starts on a thread borrowed as the run starts, on one the budget
//! lends then, or else once the read has ended, as the threads allow. What
//! would end a run before its first sheet is valued (the BRA0's base year, a
//! column that a join adds, the line table) is known as the sheets come and
//! raised once they all have; until then every chain's lines wait in its
//! sheets' buffers, and a failed read leaves the chains, raising its own
//! failure as a run that had to wait for it would.
class Chains {
 public:
  Chains(InputSheets& dfs, const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
         const ValuedSheetSink& take);
  Chains(const Chains&) = delete;
  Chains& operator=(const Chains&) = delete;
  //! Leaves the chains and waits for those running.
  ~Chains();

  //! The sheet at `place` is coming (sheets come in their order): notes what
  //! the checks before the first sheet need of it, before any chain can
  //! change it. Never throws: what fails is raised when every sheet has come.
  void noted(std::size_t place, const Table& table) noexcept;
  //! The sheet at `place` is missing from the workbook given: when it is one
  //! passed through, the run ends before its first sheet is valued; otherwise
  //! its chain fails where it looks the sheet up.
  void lacks(std::size_t place) noexcept;
  //! The sheet at `place` has come: starts the chains it begins, and work
  //! that waits for a thread on those the budget lends now.
  void came(std::size_t place) noexcept;
  //! Once every sheet has come: prints the run's first lines and raises what
  //! ends it before its first sheet, then values the chains that found no
  //! thread of their own and waits for every chain. `out` is the run's stream.
  void finish(std::ostream& out);
  //! Leaves what the chains have not started: the run fails.
  void leave() noexcept;
  //! Waits for every chain started on a thread of its own; the chains still
  //! waiting for one are not valued.
  void join() noexcept;

  //! Every sheet's work, in sheet order.
  const std::vector<std::unique_ptr<SheetWork>>& works() const noexcept;

 private:
  class Scheduler;
  std::unique_ptr<Scheduler> scheduler_;
};

}  // namespace brae::valuation
