// The valuation run val_inv_BRAE: the eleven sheets in their fixed order, the
// two basic sheets passed through as read, every UC sheet with rows of the
// three inventory types valued by its rule, the others left out.
//
// A run takes the reference workbooks once, at its start, and owns everything
// else it builds; the input workbook and the reference workbooks are never
// changed. Before any sheet, it refuses inputs that carry a column a join of
// the valuation adds. Nothing is caught here: any failure ends the run.
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "table/parallel.hpp"
#include "valuation/added_columns.hpp"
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

// One UC sheet's work: the sheet, its progress and warning lines as the rule
// printed them, and its valued table or the error that ended it.
struct SheetWork {
  std::string sheet;
  std::ostringstream lines;
  std::optional<Table> valued;
  std::exception_ptr error;
};

void value_sheet(const Workbook& dfs, SheetWork& work, RunState& state) {
  say(work.lines, "Hoja a procesar -----> " + work.sheet);
  const Table& table = dfs.sheet(work.sheet);
  const Mask valued = rows_to_value(table);
  const std::size_t count = valued.count();
  if (count == 0) return;
  const SheetRule rule = rule_of(work.sheet);
  if (count == table.rows()) {  // every row is valued: no filtered copy needed
    work.valued = rule(table, state);
    return;
  }
  Table rows = table.filter(valued);
  rows.set_name(work.sheet);
  work.valued = rule(rows, state);
}

// Sheets of one chain run in sheet order on one thread, sharing the run state:
// the substation rule reads the transformer table of the same run. Each sheet
// prints into its own buffer; after a failure the chain's later sheets are not
// processed, as in a run sheet by sheet.
void value_chain(const Workbook& dfs, const std::vector<SheetWork*>& chain, RunState& state,
                 std::ostream& out) {
  for (SheetWork* work : chain) {
    out.rdbuf(work->lines.rdbuf());
    try {
      value_sheet(dfs, *work, state);
    } catch (...) {
      work->error = std::current_exception();
      return;
    }
  }
}

}  // namespace

// The UC sheets are independent of one another but for the transformer table
// that the substation rule reads, so they are valued on threads of their own
// (the transformer and substation sheets in one chain), and their lines are
// printed afterwards in sheet order: the console and the result read exactly as
// in a run sheet by sheet, including which failure ends the run and which lines
// were printed before it.
Workbook val_inv_BRAE(const Workbook& dfs, const ReferenceInputs& inputs,
                      const reference::Catalogues& catalogues, std::ostream& out) {
  say(out, "Inicia ejecución de módulo 1 -->");
  static const Workbook kNoWorkbook;
  const Workbook& bra0 = inputs.bra0 ? *inputs.bra0 : kNoWorkbook;
  const Workbook& listas = inputs.listas ? *inputs.listas : kNoWorkbook;
  const std::int64_t base_year = base_year_of(bra0);
  refuse_columns_the_joins_add(dfs, listas);

  Workbook dfs_final(dfs.file_name());
  std::optional<Table> ln_fr7;
  std::vector<std::unique_ptr<SheetWork>> uc_sheets;
  for (const std::string& sheet : reference::format_inv()) {
    if (sheet == kHojaBasicaSE || sheet == kHojaBasicaLineas) {
      say(out, "Hoja a procesar -----> " + sheet);
      const Table& table = dfs.sheet(sheet);
      if (sheet == kHojaBasicaLineas) ln_fr7 = build_line_table(table);
      dfs_final.add(sheet, table);
      continue;
    }
    uc_sheets.push_back(std::make_unique<SheetWork>());
    uc_sheets.back()->sheet = sheet;
  }

  // Chains of sheets, each valued on a thread of its own with its own state.
  std::vector<std::vector<SheetWork*>> chains;
  std::vector<SheetWork*> transformer_chain;
  for (const auto& work : uc_sheets) {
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
    states.push_back(std::make_unique<ChainState>(
        bra0, listas, catalogues, base_year, reads_lines ? ln_fr7 : std::nullopt, dfs.file_name()));
  }
  // The chains share this thread and the threads the process's budget can
  // lend: each takes the next chain left, so with none to be had they are all
  // valued here, one after the other.
  detail::parallel_tasks_up_to(chains.size(), chains.size(), [&](std::size_t i) {
    value_chain(dfs, chains[i], states[i]->state, states[i]->out);
  });

  for (const auto& work : uc_sheets) {
    out << work->lines.str() << std::flush;
    if (work->error) std::rethrow_exception(work->error);
    if (work->valued) dfs_final.add(work->sheet, std::move(*work->valued));
  }
  say(out, "Se han procesado todas las hojas del archivo. Guardando...");
  return dfs_final;
}

}  // namespace brae::valuation
