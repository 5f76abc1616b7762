// A chain of sheets valued on one thread; see sheet_chain.hpp.
#include "valuation/sheet_chain.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace brae::valuation {

void value_chain(InputSheets& dfs, const std::vector<SheetWork*>& chain, RunState& state,
                 std::ostream& out, const ValuedSheetSink& take, FreedMemory& freed,
                 const std::atomic<bool>& left, const Beside& beside) {
  for (SheetWork* work : chain) {
    if (left) return;
    out.rdbuf(work->lines.rdbuf());
    std::optional<Table> valued;
    std::size_t dropped = 0;
    try {
      valued = value_input_sheet(dfs, *work, state, dropped);
    } catch (const SheetNeverCame&) {
      return;
    } catch (...) {
      work->error = std::current_exception();
      return;
    }
    if (!valued || left) continue;
    if (work == chain.back()) {
      hand_on(*work, std::move(*valued), dropped, take, freed);
    } else {
      beside([work, dropped, take = &take, freed = &freed, left = &left,
              table = std::make_shared<Table>(std::move(*valued))] {
        if (!*left) hand_on(*work, std::move(*table), dropped, *take, *freed);
      });
    }
  }
}

}  // namespace brae::valuation
