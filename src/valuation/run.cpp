// The valuation run val_inv_BRAE: the eleven sheets in their fixed order, the
// two basic sheets passed through as read, every UC sheet with rows of the
// three inventory types valued by its rule, the others left out.
//
// A run takes the reference workbooks once, at its start, and owns everything
// else it builds; the input workbook and the reference workbooks are never
// changed. Before any sheet, it refuses inputs that carry a column a join of
// the valuation adds. Nothing is caught here: any failure ends the run.
#include <malloc.h>

#include <exception>
#include <functional>
#include <memory>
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

// The inventory's sheets as the run reads them. A run that owns them drops
// each once its rule has run, and hands on the sheets it passes through rather
// than copying them.
class InputSheets {
 public:
  explicit InputSheets(const Workbook& dfs) : dfs_(dfs) {}
  explicit InputSheets(Workbook&& dfs) : owned_(std::move(dfs)), dfs_(*owned_) {}
  InputSheets(const InputSheets&) = delete;
  InputSheets& operator=(const InputSheets&) = delete;

  const Workbook& workbook() const noexcept { return dfs_; }
  const Table& sheet(std::string_view sheet) const { return dfs_.sheet(sheet); }
  //! The sheet as read, for a sheet passed through: the run's last use of it.
  Table pass_on(std::string_view sheet) {
    return owned_ ? std::move(owned_->sheet(sheet)) : dfs_.sheet(sheet);
  }
  //! Drops a sheet whose rule has run, and says how much memory that freed.
  //! Sheets are dropped one per thread at once: each is its own table, and the
  //! workbook's list of sheets stays.
  std::size_t release(std::string_view sheet) {
    if (!owned_) return 0;
    Table& table = owned_->sheet(sheet);
    const std::size_t bytes = cell_bytes(table);
    table = Table();
    return bytes;
  }

 private:
  std::optional<Workbook> owned_;
  const Workbook& dfs_;
};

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
  if (work.passed_through) return dfs.pass_on(work.sheet);
  say(work.lines, "Hoja a procesar -----> " + work.sheet);
  const Table& table = dfs.sheet(work.sheet);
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
    state.rows_done = [&] { dropped += dfs.release(work.sheet); };
    Table result = rule(table, state);
    dropped += dfs.release(work.sheet);
    return result;
  }
  Table rows = table.filter(valued);
  dropped += dfs.release(work.sheet);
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

// One step at a time run beside the calling thread, on a thread borrowed from
// the process's budget, or on the calling thread itself when none is free.
// A step is joined before the next one starts, and when this goes.
class StepAside {
 public:
  StepAside() = default;
  StepAside(const StepAside&) = delete;
  StepAside& operator=(const StepAside&) = delete;
  ~StepAside() { join(); }

  void run(std::function<void()> step) {
    join();
    step_ = std::move(step);
    lent_.emplace(1);
    if (lent_->count() == 1) {
      try {
        thread_ = std::thread([this] { step_(); });
        return;
      } catch (const std::system_error&) {
      }
    }
    lent_.reset();
    step_();
  }

  void join() noexcept {
    if (thread_.joinable()) thread_.join();
    lent_.reset();
  }

 private:
  std::function<void()> step_;
  std::optional<BorrowedThreads> lent_;
  std::thread thread_;
};

// Sheets of one chain run in sheet order on one thread, sharing the run state:
// the substation rule reads the transformer table of the same run. Each sheet
// prints into its own buffer; after a failure the chain's later sheets are not
// processed, as in a run sheet by sheet. Each valued sheet is handed on as soon
// as it is made, so that it need not be held until the run ends; a sheet that
// a later sheet of the chain follows is handed on beside it, so that the later
// sheet's rule need not wait for it.
void value_chain(InputSheets& dfs, const std::vector<SheetWork*>& chain, RunState& state,
                 std::ostream& out, const ValuedSheetSink& take, FreedMemory& freed) {
  StepAside aside;
  for (SheetWork* work : chain) {
    out.rdbuf(work->lines.rdbuf());
    std::optional<Table> valued;
    std::size_t dropped = 0;
    try {
      valued = value_sheet(dfs, *work, state, dropped);
    } catch (...) {
      work->error = std::current_exception();
      return;
    }
    if (!valued) continue;
    if (work == chain.back()) {
      hand_on(*work, std::move(*valued), dropped, take, freed);
    } else {
      aside.run([&, work, dropped, table = std::make_shared<Table>(std::move(*valued))] {
        hand_on(*work, std::move(*table), dropped, take, freed);
      });
    }
  }
}

// The UC sheets are independent of one another but for the transformer table
// that the substation rule reads, so they are valued on threads of their own
// (the transformer and substation sheets in one chain), and their lines are
// printed afterwards in sheet order: the console and the result read exactly as
// in a run sheet by sheet, including which failure ends the run and which lines
// were printed before it. A failure to hand on a valued sheet is raised after
// every sheet is valued, as a failure to save the valued workbook would be.
void run(InputSheets& dfs, const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
         std::ostream& out, const ValuedSheetSink& take) {
  say(out, "Inicia ejecución de módulo 1 -->");
  static const Workbook kNoWorkbook;
  const Workbook& bra0 = inputs.bra0 ? *inputs.bra0 : kNoWorkbook;
  const Workbook& listas = inputs.listas ? *inputs.listas : kNoWorkbook;
  const std::int64_t base_year = base_year_of(bra0);
  refuse_columns_the_joins_add(dfs.workbook(), listas);

  std::optional<Table> ln_fr7;
  std::vector<std::unique_ptr<SheetWork>> works;
  const std::vector<std::string>& sheets = reference::format_inv();
  for (std::size_t place = 0; place < sheets.size(); ++place) {
    const std::string& sheet = sheets[place];
    auto& work = works.emplace_back(std::make_unique<SheetWork>());
    work->place = place;
    work->sheet = sheet;
    if (sheet == kHojaBasicaSE || sheet == kHojaBasicaLineas) {
      say(out, "Hoja a procesar -----> " + sheet);
      const Table& table = dfs.sheet(sheet);  // a missing sheet ends the run here
      if (sheet == kHojaBasicaLineas) ln_fr7 = build_line_table(table);
      work->passed_through = true;
    }
  }

  // Chains of sheets, each valued on a thread of its own with its own state;
  // a sheet passed through is a chain of its own.
  std::vector<std::vector<SheetWork*>> chains;
  std::vector<SheetWork*> transformer_chain;
  for (const auto& work : works) {
    if (work->sheet == kHojaTransformadores || work->sheet == kHojaUCSE) {
      transformer_chain.push_back(work.get());
    } else {
      chains.push_back({work.get()});
    }
  }
  chains.insert(chains.begin(), transformer_chain);

  struct ChainState {
    ChainState(const Workbook& bra0, const Workbook& listas,
               const reference::Catalogues& catalogues, std::int64_t base_year,
               std::optional<Table> lines, const std::string& inventory_file)
        : state{bra0,         listas, catalogues,    base_year, std::move(lines),
                std::nullopt, out,    inventory_file} {}
    std::ostream out{nullptr};
    RunState state;
  };
  std::vector<std::unique_ptr<ChainState>> states;
  for (const auto& chain : chains) {
    const bool reads_lines = chain.front()->sheet == kHojaLineas;
    states.push_back(std::make_unique<ChainState>(bra0, listas, catalogues, base_year,
                                                  reads_lines ? ln_fr7 : std::nullopt,
                                                  dfs.workbook().file_name()));
  }
  ln_fr7.reset();
  // Reading the inventory freed about as much memory as its sheets hold, in
  // the heaps of the threads that read it; given back before the sheets are
  // valued when that is worth it.
  FreedMemory freed;
  if (freed.note_dropped(cell_bytes(dfs.workbook()))) give_back_freed_memory();
  // The chains share this thread and the threads the process's budget can
  // lend: each takes the next chain left, so with none to be had they are all
  // valued here, one after the other.
  detail::parallel_tasks_up_to(chains.size(), chains.size(), [&](std::size_t i) {
    value_chain(dfs, chains[i], states[i]->state, states[i]->out, take, freed);
  });

  for (const auto& work : works) {
    out << work->lines.str() << std::flush;
    if (work->error) std::rethrow_exception(work->error);
  }
  say(out, "Se han procesado todas las hojas del archivo. Guardando...");
  for (const auto& work : works) {
    if (work->hand_on_error) std::rethrow_exception(work->hand_on_error);
  }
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
  InputSheets sheets(std::move(dfs));
  run(sheets, inputs, catalogues, out, take);
}

}  // namespace brae::valuation
