// One sheet's work: valued by its rule, then handed on; see sheet_work.hpp.
#include "valuation/sheet_work.hpp"

#include <malloc.h>

#include <utility>

#include "valuation/console_line.hpp"
#include "valuation/rows_to_value.hpp"
#include "valuation/rule_of_sheet.hpp"

namespace brae::valuation {

std::optional<Table> value_input_sheet(InputSheets& dfs, SheetWork& work, RunState& state,
                                       std::size_t& dropped) {
  if (work.passed_through) return dfs.pass_on(work.place);
  say(work.lines, "Hoja a procesar -----> " + work.sheet);
  const Table& table = dfs.sheet(work.place);
  const Mask valued = rows_to_value(table);
  const std::size_t count = valued.count();
  if (count == 0) return std::nullopt;
  const RuleFunction rule = rule_of(work.sheet);
  // The rows are dropped as soon as the rule has joined them into a table of
  // its own, the table then left empty (or once the rule ends, when it did not
  // say so: dropping an empty table again frees nothing).
  struct RowsDone {
    RunState& state;
    ~RowsDone() { state.rows_done = nullptr; }
  } reset{state};
  if (count == table.rows()) {  // every row is valued: no filtered copy needed
    state.rows_done = [&] { dropped += dfs.release(work.place); };
    Table result = rule(table, state);
    dropped += dfs.release(work.place);
    return result;
  }
  Table rows = table.filter(valued);
  dropped += dfs.release(work.place);
  rows.set_name(work.sheet);
  state.rows_done = [&] {
    dropped += cell_bytes(rows);
    rows = Table();
  };
  return rule(rows, state);
}

// Under a sanitizer the allocator is the sanitizer's own, which glibc's trim
// must not touch.
void give_back_freed_memory() noexcept {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  malloc_trim(0);
#endif
}

void hand_on(SheetWork& work, Table valued, std::size_t dropped, const ValuedSheetSink& take,
             FreedMemory& freed) {
  dropped += cell_bytes(valued);
  try {
    take(work.place, work.sheet, std::move(valued));
  } catch (...) {
    work.hand_on_error = std::current_exception();
  }
  // The sheet's tables are freed, but the allocator keeps most of their pages
  // for the thread that used them; given back once they amount to enough,
  // the sheets valued at the same time on other threads can have them, and
  // the run's peak stays near what it holds.
  if (freed.note_dropped(dropped)) give_back_freed_memory();
}

}  // namespace brae::valuation
