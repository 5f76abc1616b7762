// The valuation run val_inv_BRAE: the eleven sheets in their fixed order, the
// two basic sheets passed through as read, every UC sheet with rows of the
// three inventory types valued by its rule, the others left out.
//
// A run takes the reference workbooks once, at its start, and owns everything
// else it builds; the input workbook and the reference workbooks are never
// changed. Before any sheet, it refuses inputs that carry a column a join of
// the valuation adds. Nothing is caught here: any failure ends the run.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "table/parallel.hpp"
#include "table/thread_budget.hpp"
#include "valuation/added_columns.hpp"
#include "valuation/freed_memory.hpp"
#include "valuation/input_sheets.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

using SheetRule = Table (*)(const Table&, RunState&);

struct Dispatch {
  std::string_view sheet;
  SheetRule rule;
};

constexpr Dispatch kRules[] = {
    {kHojaTransformadores, value_transformadores},
    {kHojaCompensaciones, value_compensaciones},
    {kHojaUCSE, value_UC_SE},
    {kHojaLineas, value_lineas},
    {kHojaEqLinea, value_eq_linea},
    {kHojaEquiposSE, value_equipos_SE},
    {kHojaCC, value_CC},
    {kHojaTrafosN1, value_trafos_N1},
    {kHojaRedesN1, value_redes_N1},
};

SheetRule rule_of(std::string_view sheet) {
  for (const Dispatch& entry : kRules) {
    if (entry.sheet == sheet) return entry.rule;
  }
  throw Error("la hoja \"" + std::string(sheet) + "\" no tiene regla de valoración");
}

void say(std::ostream& out, const std::string& line) {
  out << line << std::endl;
}

// The rows that are valued: "Tipo Inventario" exactly "BRAFO", "INVTR" or "INVA".
Mask rows_to_value(const Table& sheet) {
  return isin(sheet[kTipoInventario], {Cell(kBRAFO), Cell(kINVTR), Cell(kINVA)});
}

// One sheet's work: its place in the sheet order, its progress and warning
// lines as the rule printed them, the error that ended its valuation, and the
// error its valued table met when handed on.
struct SheetWork {
  std::size_t place = 0;
  std::string sheet;
  bool passed_through = false;
  std::ostringstream lines;
  std::exception_ptr error;
  std::exception_ptr hand_on_error;
};

// The sheet's valued table; none when it has no rows to value. `dropped` grows
// by the memory of the input sheet when it is dropped.
std::optional<Table> value_sheet(InputSheets& dfs, SheetWork& work, RunState& state,
                                 std::size_t& dropped) {
  if (work.passed_through) return dfs.pass_on(work.place);
  say(work.lines, "Hoja a procesar -----> " + work.sheet);
  const Table& table = dfs.sheet(work.place);
  const Mask valued = rows_to_value(table);
  const std::size_t count = valued.count();
  if (count == 0) return std::nullopt;
  const SheetRule rule = rule_of(work.sheet);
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

// Gives the pages of freed memory back to the system. Under a sanitizer the
// allocator is the sanitizer's own, which glibc's trim must not touch.
void give_back_freed_memory() noexcept {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  malloc_trim(0);
#endif
}

// Hands a valued sheet on; `dropped` is the memory of the tables its rule
// dropped, to which the sheet's own is added once it is gone.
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

// Work started beside the calling thread: on a thread of its own, or later.
using Beside = std::function<void(std::function<void()>)>;

// Sheets of one chain run in sheet order on one thread, sharing the run state:
// the substation rule reads the transformer table of the same run. Each sheet
// prints into its own buffer; after a failure the chain's later sheets are not
// processed, as in a run sheet by sheet. Each valued sheet is handed on as soon
// as it is made, so that it need not be held until the run ends; a sheet that
// a later sheet of the chain follows is handed on `beside` the chain, so that
// the later sheet's rule need not wait for it. Once `left` is set, what the
// chain has not started is left undone: the run fails before it is of use.
void value_chain(InputSheets& dfs, const std::vector<SheetWork*>& chain, RunState& state,
                 std::ostream& out, const ValuedSheetSink& take, FreedMemory& freed,
                 const std::atomic<bool>& left, const Beside& beside) {
  for (SheetWork* work : chain) {
    if (left) return;
    out.rdbuf(work->lines.rdbuf());
    std::optional<Table> valued;
    std::size_t dropped = 0;
    try {
      valued = value_sheet(dfs, *work, state, dropped);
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

// What the check of the columns a join adds looks at in a sheet: its columns,
// and one of its rows to value when it has any.
Table columns_and_a_row_to_value(const Table& sheet) {
  if (!sheet.has(kTipoInventario)) return sheet.take({});
  const Column& types = sheet[kTipoInventario];
  const Cell valued[] = {Cell(kBRAFO), Cell(kINVTR), Cell(kINVA)};
  const auto row = std::find_if(types.begin(), types.end(), [&](const Cell& type) {
    return std::find(std::begin(valued), std::end(valued), type) != std::end(valued);
  });
  if (row == types.end()) return sheet.take({});
  return sheet.take({static_cast<std::size_t>(row - types.begin())});
}

// The chains of sheets, each valued on one thread with its own state (a sheet
// passed through is a chain of its own), started as soon as the first sheet of
// each has come, while the later sheets are still being read: on a thread
// borrowed as the run starts, on one the budget lends then, or else once the
// read has ended, as the threads allow. What would end a run before its first
// sheet is valued (the BRA0's base year, a column that a join adds, the line
// table) is known as the sheets come and raised once they all have; until then
// every chain's lines wait in its sheets' buffers, and a failed read leaves
// the chains, raising its own failure as a run that had to wait for it would.
class Chains {
 public:
  Chains(InputSheets& dfs, const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
         const ValuedSheetSink& take)
      : dfs_(dfs), take_(take) {
    bra0_ = inputs.bra0 ? inputs.bra0.get() : &kNoWorkbook;
    listas_ = inputs.listas ? inputs.listas.get() : &kNoWorkbook;
    shapes_.set_file_name(dfs.file_name());
    try {
      base_year_ = base_year_of(*bra0_);
    } catch (...) {
      before_sheets_ = std::current_exception();
    }
    const std::vector<std::string>& sheets = reference::format_inv();
    std::vector<SheetWork*> transformer_chain;
    for (std::size_t place = 0; place < sheets.size(); ++place) {
      auto& work = works_.emplace_back(std::make_unique<SheetWork>());
      work->place = place;
      work->sheet = sheets[place];
      work->passed_through = work->sheet == kHojaBasicaSE || work->sheet == kHojaBasicaLineas;
      if (work->sheet == kHojaTransformadores || work->sheet == kHojaUCSE) {
        transformer_chain.push_back(work.get());
      } else {
        chains_.push_back({work.get()});
      }
    }
    chains_.insert(chains_.begin(), transformer_chain);
    for (std::size_t c = 0; c < chains_.size(); ++c) {
      states_.push_back(
          std::make_unique<ChainState>(*bra0_, *listas_, catalogues, base_year_, dfs.file_name()));
      if (chains_[c].front()->sheet == kHojaLineas) lines_chain_ = c;
    }
    start_runner();
  }
  Chains(const Chains&) = delete;
  Chains& operator=(const Chains&) = delete;
  ~Chains() {
    leave();
    join();
  }

  //! The sheet at `place` is coming (sheets come in their order): notes what
  //! the checks before the first sheet need of it, before any chain can
  //! change it. Never throws: what fails is raised when every sheet has come.
  void noted(std::size_t place, const Table& table) noexcept {
    try {
      read_bytes_ += cell_bytes(table);
      const std::string& sheet = works_[place]->sheet;
      if (sheet == kHojaBasicaLineas) {
        try {
          states_[lines_chain_]->state.ln_fr7 = build_line_table(table);
        } catch (...) {
          passed_through_failure_ = std::current_exception();
        }
      }
      shapes_.add(sheet, columns_and_a_row_to_value(table));
      if (!refused_) {
        try {
          refuse_columns_the_joins_add(shapes_, *listas_);
        } catch (const Error&) {
          refused_ = true;  // raised, naming every sheet, once all have come
        }
      }
    } catch (...) {
      if (!before_sheets_) before_sheets_ = std::current_exception();
    }
  }
  //! The sheet at `place` is missing from the workbook given: when it is one
  //! passed through, the run ends before its first sheet is valued; otherwise
  //! its chain fails where it looks the sheet up.
  void lacks(std::size_t place) noexcept {
    if (works_[place]->passed_through) lacking_ = true;
  }
  //! The sheet at `place` has come: starts the chains it begins, and work
  //! that waits for a thread on those the budget lends now.
  void came(std::size_t place) noexcept {
    try {
      offer_chains_from(place);
      start_waiting();
    } catch (...) {
      if (!before_sheets_) before_sheets_ = std::current_exception();
    }
  }

  //! Once every sheet has come: prints the run's first lines and raises what
  //! ends it before its first sheet, then values the chains that found no
  //! thread of their own and waits for every chain. `out` is the run's stream.
  void finish(std::ostream& out) {
    say(out, "Inicia ejecución de módulo 1 -->");
    // Reading the inventory freed about as much memory as its sheets hold, in
    // the heaps of the threads that read it; given back when that is worth it.
    if (freed_.note_dropped(read_bytes_)) give_back_freed_memory();
    if (before_sheets_) fail(before_sheets_);
    try {
      refuse_columns_the_joins_add(shapes_, *listas_);
    } catch (...) {
      fail(std::current_exception());
    }
    for (const auto& work : works_) {
      if (!work->passed_through) continue;
      say(out, "Hoja a procesar -----> " + work->sheet);
      try {
        dfs_.sheet(work->place);  // a missing sheet ends the run here
      } catch (...) {
        fail(std::current_exception());
      }
      if (work->sheet == kHojaBasicaLineas && passed_through_failure_)
        fail(passed_through_failure_);
    }
    // The chains still waiting share this thread and the threads the
    // process's budget can lend now: each takes the next chain left, so with
    // none to be had they are all valued here, one after the other.
    std::vector<std::function<void()>> waiting;
    {
      const std::lock_guard<std::mutex> lock(queue_mutex_);
      waiting.assign(std::make_move_iterator(queue_.begin()),
                     std::make_move_iterator(queue_.end()));
      queue_.clear();
      closed_ = true;
    }
    queue_changed_.notify_all();
    detail::parallel_tasks_up_to(waiting.size(), waiting.size(),
                                 [&](std::size_t i) { waiting[i](); });
    join();
  }

  //! Leaves what the chains have not started: the run fails.
  void leave() noexcept { left_ = true; }
  //! Waits for every chain started on a thread of its own; the chains still
  //! waiting for one are not valued.
  void join() noexcept {
    {
      const std::lock_guard<std::mutex> lock(queue_mutex_);
      closed_ = true;
    }
    queue_changed_.notify_all();
    // A chain being joined may still start work of its own.
    for (;;) {
      Started chain;
      {
        const std::lock_guard<std::mutex> lock(threads_mutex_);
        if (threads_.empty()) return;
        chain = std::move(threads_.back());
        threads_.pop_back();
      }
      if (chain.thread.joinable()) chain.thread.join();
    }
  }

  const std::vector<std::unique_ptr<SheetWork>>& works() const noexcept { return works_; }

 private:
  struct ChainState {
    ChainState(const Workbook& bra0, const Workbook& listas,
               const reference::Catalogues& catalogues, std::int64_t base_year,
               const std::string& inventory_file)
        : state{bra0,         listas,       catalogues, base_year,
                std::nullopt, std::nullopt, out,        inventory_file} {}
    std::ostream out{nullptr};
    RunState state;
  };
  struct Started {
    std::unique_ptr<BorrowedThreads> lent;
    std::thread thread;
  };

  void value(std::size_t c) {
    value_chain(dfs_, chains_[c], states_[c]->state, states_[c]->out, take_, freed_, left_,
                [this](std::function<void()> task) { offer(std::move(task)); });
  }
  // Offers the chains whose first sheet is at `place`, unless the run is
  // known to end before its first sheet.
  void offer_chains_from(std::size_t place) {
    if (before_sheets_ || passed_through_failure_ || refused_ || lacking_) return;
    for (std::size_t c = 0; c < chains_.size(); ++c) {
      if (chains_[c].front()->place == place) offer([this, c] { value(c); });
    }
  }
  // A thread borrowed as the run starts values the chains one after another
  // as their sheets come, the first ones in particular: by the time a sheet
  // has come, the read of the others has usually borrowed every thread left.
  void start_runner() {
    auto lent = std::make_unique<BorrowedThreads>(1);
    if (lent->count() == 0) return;
    BorrowedThreads* held = lent.get();
    try {
      std::thread thread([this, held] {
        run_offered();
        held->give_back_one();
      });
      threads_.push_back({std::move(lent), std::move(thread)});
      runner_idle_ = true;
    } catch (const std::system_error&) {
    }
  }
  void run_offered() {
    std::unique_lock<std::mutex> lock(queue_mutex_);
    for (;;) {
      queue_changed_.wait(lock, [&] { return !queue_.empty() || closed_; });
      if (queue_.empty()) return;
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      runner_idle_ = true;
    }
  }
  // Work that can start (a chain whose first sheet has come, a valued sheet
  // to hand on) goes to the runner when it is idle, to a thread of its own
  // when the budget lends one, or else waits for a thread (start_waiting) or
  // for the end of the read.
  void offer(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> lock(queue_mutex_);
      if (!closed_ && runner_idle_ && queue_.empty()) {
        runner_idle_ = false;
        queue_.push_back(std::move(task));
        queue_changed_.notify_all();
        return;
      }
    }
    if (start(task)) return;
    {
      const std::lock_guard<std::mutex> lock(queue_mutex_);
      if (!closed_) {
        queue_.push_back(std::move(task));
        queue_changed_.notify_all();
        return;
      }
    }
    task();  // nothing waits any more: done here
  }
  // Starts waiting work on the threads the budget lends now.
  void start_waiting() {
    for (;;) {
      std::function<void()> task;
      {
        const std::lock_guard<std::mutex> lock(queue_mutex_);
        if (queue_.empty() || closed_ || runner_idle_) return;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      if (!start(task)) {
        const std::lock_guard<std::mutex> lock(queue_mutex_);
        queue_.push_front(std::move(task));
        return;
      }
    }
  }
  bool start(const std::function<void()>& task) {
    auto lent = std::make_unique<BorrowedThreads>(1);
    if (lent->count() == 0) return false;
    BorrowedThreads* held = lent.get();
    try {
      std::thread thread([task, held] {
        task();
        held->give_back_one();
      });
      const std::lock_guard<std::mutex> lock(threads_mutex_);
      threads_.push_back({std::move(lent), std::move(thread)});
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  // Leaves the chains and raises what ended the run once none is left running.
  [[noreturn]] void fail(const std::exception_ptr& failure) {
    leave();
    join();
    std::rethrow_exception(failure);
  }

  static inline const Workbook kNoWorkbook;
  InputSheets& dfs_;
  const ValuedSheetSink& take_;
  const Workbook* bra0_;
  const Workbook* listas_;
  std::int64_t base_year_ = kDefaultBaseYear;
  std::vector<std::unique_ptr<SheetWork>> works_;
  std::vector<std::vector<SheetWork*>> chains_;
  std::vector<std::unique_ptr<ChainState>> states_;
  std::size_t lines_chain_ = 0;
  std::vector<Started> threads_;
  std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<std::function<void()>> queue_;  // work offered and not started yet
  std::mutex threads_mutex_;
  bool runner_idle_ = false;
  bool closed_ = false;
  Workbook shapes_;
  std::size_t read_bytes_ = 0;
  std::exception_ptr before_sheets_;
  std::exception_ptr passed_through_failure_;
  bool refused_ = false;
  bool lacking_ = false;
  std::atomic<bool> left_{false};
  FreedMemory freed_;
};

// Prints each sheet's lines in sheet order and raises the run's failure: the
// first sheet's that failed, then, after the line that announces the saving,
// the first failure to hand a valued sheet on.
void report(const Chains& chains, std::ostream& out) {
  for (const auto& work : chains.works()) {
    out << work->lines.str() << std::flush;
    if (work->error) std::rethrow_exception(work->error);
  }
  say(out, "Se han procesado todas las hojas del archivo. Guardando...");
  for (const auto& work : chains.works()) {
    if (work->hand_on_error) std::rethrow_exception(work->hand_on_error);
  }
}

// The UC sheets are independent of one another but for the transformer table
// that the substation rule reads, so they are valued on threads of their own
// (the transformer and substation sheets in one chain), each as soon as its
// sheet has come, and their lines are printed afterwards in sheet order: the
// console and the result read exactly as in a run sheet by sheet, including
// which failure ends the run and which lines were printed before it. A failure
// to hand on a valued sheet is raised after every sheet is valued, as a
// failure to save the valued workbook would be. `read` hands the sheets to
// `dfs` as they come, and its failure is raised in place of any of the run's,
// with nothing printed; with no `read`, every sheet is there already.
void run(InputSheets& dfs, const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
         std::ostream& out, const ValuedSheetSink& take, const SheetsAsRead& read = {}) {
  Chains chains(dfs, inputs, catalogues, take);
  if (read) {
    try {
      read([&](std::size_t place, Table table) {
        chains.noted(place, table);
        dfs.arrive(place, std::move(table));
        chains.came(place);
      });
    } catch (...) {
      chains.leave();
      dfs.all_came();
      chains.join();
      throw;
    }
    dfs.all_came();
  } else {
    // Every sheet is noted before any chain starts and changes it.
    for (std::size_t place = 0; place < dfs.size(); ++place) {
      try {
        chains.noted(place, dfs.sheet(place));
      } catch (const Error&) {
        chains.lacks(place);  // it fails where the run looks it up
      }
    }
    for (std::size_t place = 0; place < dfs.size(); ++place)
      chains.came(place);
  }
  chains.finish(out);
  report(chains, out);
}

}  // namespace

Workbook val_inv_BRAE(const Workbook& dfs, const ReferenceInputs& inputs,
                      const reference::Catalogues& catalogues, std::ostream& out) {
  std::vector<std::optional<Table>> valued(reference::format_inv().size());
  InputSheets sheets(dfs);
  run(sheets, inputs, catalogues, out, [&](std::size_t place, const std::string&, Table table) {
    valued[place] = std::move(table);
  });
  Workbook dfs_final(dfs.file_name());
  for (std::size_t place = 0; place < valued.size(); ++place) {
    if (valued[place]) dfs_final.add(reference::format_inv()[place], std::move(*valued[place]));
  }
  return dfs_final;
}

void value_inventory(Workbook dfs, const ReferenceInputs& inputs,
                     const reference::Catalogues& catalogues, std::ostream& out,
                     const ValuedSheetSink& take) {
  InputSheets sheets(dfs.file_name());
  const std::vector<std::string>& names = reference::format_inv();
  for (std::size_t place = 0; place < names.size(); ++place) {
    if (dfs.has(names[place])) sheets.arrive(place, std::move(dfs.sheet(names[place])));
  }
  sheets.all_came(&dfs);
  run(sheets, inputs, catalogues, out, take);
}

void value_inventory_as_read(const SheetsAsRead& read, std::string file_name,
                             const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                             std::ostream& out, const ValuedSheetSink& take) {
  InputSheets sheets(std::move(file_name));
  run(sheets, inputs, catalogues, out, take, read);
}

}  // namespace brae::valuation
