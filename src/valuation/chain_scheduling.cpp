// The chains of a run and the threads they are valued on; see
// chain_scheduling.hpp.
#include "valuation/chain_scheduling.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "table/parallel.hpp"
#include "table/thread_budget.hpp"
#include "valuation/added_columns.hpp"
#include "valuation/console_line.hpp"
#include "valuation/freed_memory.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/sheet_chain.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

// The chains and their states, the threads lent to them, the work waiting for
// a thread, and what is known of the sheets before the first is valued.
class Chains::Scheduler {
 public:
  Scheduler(InputSheets& dfs, const ReferenceInputs& inputs,
            const reference::Catalogues& catalogues, const ValuedSheetSink& take)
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
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() {
    leave();
    join();
  }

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
  void lacks(std::size_t place) noexcept {
    if (works_[place]->passed_through) lacking_ = true;
  }
  void came(std::size_t place) noexcept {
    try {
      offer_chains_from(place);
      start_waiting();
    } catch (...) {
      if (!before_sheets_) before_sheets_ = std::current_exception();
    }
  }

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

  void leave() noexcept { left_ = true; }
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

Chains::Chains(InputSheets& dfs, const ReferenceInputs& inputs,
               const reference::Catalogues& catalogues, const ValuedSheetSink& take)
    : scheduler_(std::make_unique<Scheduler>(dfs, inputs, catalogues, take)) {}

Chains::~Chains() = default;

void Chains::noted(std::size_t place, const Table& table) noexcept {
  scheduler_->noted(place, table);
}

void Chains::lacks(std::size_t place) noexcept {
  scheduler_->lacks(place);
}

void Chains::came(std::size_t place) noexcept {
  scheduler_->came(place);
}

void Chains::finish(std::ostream& out) {
  scheduler_->finish(out);
}

void Chains::leave() noexcept {
  scheduler_->leave();
}

void Chains::join() noexcept {
  scheduler_->join();
}

const std::vector<std::unique_ptr<SheetWork>>& Chains::works() const noexcept {
  return scheduler_->works();
}

}  // namespace brae::valuation
