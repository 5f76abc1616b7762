// The valuation run val_inv_BRAE: the eleven sheets in their fixed order, the
// two basic sheets passed through as read, every UC sheet with rows of the
// three inventory types valued by its rule, the others left out.
//
// A run takes the reference workbooks once, at its start, and owns everything
// else it builds; the input workbook and the reference workbooks are never
// changed. Before any sheet, it refuses inputs that carry a column a join of
// the valuation adds. Nothing is caught here: any failure ends the run.
#include <cstddef>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "reference/parameters.hpp"
#include "valuation/chain_scheduling.hpp"
#include "valuation/console_line.hpp"
#include "valuation/input_sheets.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {

namespace {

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
