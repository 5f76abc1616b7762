// What the run's report costs, against a module run on the benchmark operator.
//
//   report_bench DIR BRA0 LISTAS INVENTARIO
//
// Module 1: the whole computation the page runs (value_upload, through the
// console of the run) is timed, then, on its valued workbook, the report's own
// work: the totals per sheet, the report completed from the console lines, its
// JSON. Module 2: the summary of that valued file is run in turns with and
// without its reconciliation, and the difference, with the totals of the
// summary workbook and the JSON, is the report's cost; the whole computation
// (summarize_upload) is the run it is set against. Each report step is timed
// over several rounds and the fastest taken; runs alternate to share the
// machine's state.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "reference/catalogues.hpp"
#include "reference/parameters.hpp"
#include "shell/app_paths.hpp"
#include "shell/console_tee.hpp"
#include "shell/module_report.hpp"
#include "summary/reconciliation.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "valuation/run_totals.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"

namespace {

namespace fs = std::filesystem;
using brae::Workbook;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Work>
double fastest(int rounds, Work&& work) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void print_ratio(const char* module, double run, double report) {
  std::printf("%s: ejecución %.3f s, informe %.4f s: %.3f %% de la ejecución (objetivo < 2 %%)\n",
              module, run, report, 100.0 * report / run);
}

int measure(const fs::path& dir, const std::string& bra0, const std::string& listas,
            const std::string& inventory) {
  const brae::reference::Catalogues catalogues =
      brae::reference::load_catalogues(brae::shell::app_folder() / "aux_files");
  brae::valuation::ReferenceInputs inputs;
  inputs.bra0 = std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / bra0));
  inputs.listas = std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / listas));
  const std::string upload = bytes_of(dir / inventory);
  std::ostringstream console;

  // Module 1.
  brae::valuation::ValuedUpload valued;
  std::vector<std::string> lines;
  const double module1_run = fastest(1, [&] {
    brae::shell::ConsoleTee tee(console);
    valued = brae::valuation::value_upload(upload, inventory, inputs, catalogues, tee);
    lines = tee.take_lines();
  });
  const Workbook valued_workbook = brae::xlsx::read_workbook_bytes(valued.bytes, "valorado.xlsx");
  std::size_t json_bytes = 0;
  const double module1_report = fastest(kRounds, [&] {
    brae::shell::RunReport report =
        brae::shell::valuation_report(brae::valuation::run_totals(valued_workbook));
    brae::shell::complete_report(
        report, {1, inventory, std::chrono::system_clock::now(), lines, "valorado.xlsx", 0});
    json_bytes = brae::shell::report_json(report).size();
  });
  print_ratio("Módulo 1", module1_run, module1_report);
  std::printf("  (JSON de %zu bytes, %zu líneas de consola)\n", json_bytes, lines.size());

  // Module 2.
  brae::summary::SummarizedUpload summarized;
  const double module2_run = fastest(1, [&] {
    brae::shell::ConsoleTee tee(console);
    summarized = brae::summary::summarize_upload(valued.bytes, "valorado.xlsx", tee);
  });
  const Workbook read = brae::summary::inventory_sheets(
      brae::xlsx::read_workbook_bytes(valued.bytes, "valorado.xlsx"));
  double without = 1e300, with = 1e300;
  const auto sum_plain = [&] {
    Workbook plain = read;
    const auto start = Clock::now();
    brae::summary::sum_inv_val(plain, console);
    without = std::min(without, seconds_since(start));
  };
  const auto sum_reconciled = [&] {
    Workbook reconciled = read;
    brae::summary::Reconciler reconciler;
    const auto start = Clock::now();
    const brae::summary::Summary summary =
        brae::summary::sum_inv_val(reconciled, console, &reconciler);
    const auto accounts = reconciler.result(summary);
    with = std::min(with, seconds_since(start));
  };
  // In turns, each first in every other round.
  for (int round = 0; round < 2 * kRounds; ++round) {
    if (round % 2 == 0) {
      sum_plain();
      sum_reconciled();
    } else {
      sum_reconciled();
      sum_plain();
    }
  }
  const Workbook summary_workbook =
      brae::xlsx::read_workbook_bytes(summarized.bytes, "resumen.xlsx");
  const double totals_and_json = fastest(kRounds, [&] {
    brae::summary::SummarizedUpload parts;
    parts.totals = brae::summary::summary_totals(summary_workbook);
    parts.reconciliation = summarized.reconciliation;
    brae::shell::RunReport report = brae::shell::summary_report(parts);
    brae::shell::complete_report(
        report, {2, "valorado.xlsx", std::chrono::system_clock::now(), {}, "resumen.xlsx", 0});
    json_bytes = brae::shell::report_json(report).size();
  });
  const double module2_report = std::max(0.0, with - without) + totals_and_json;
  print_ratio("Módulo 2", module2_run, module2_report);
  std::printf("  (suma sin conciliación %.3f s, con ella %.3f s; totales y JSON %.4f s)\n", without,
              with, totals_and_json);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "Uso: report_bench DIR BRA0 LISTAS INVENTARIO\n";
    return 2;
  }
  try {
    return measure(argv[1], argv[2], argv[3], argv[4]);
  } catch (const std::exception& error) {
    std::cerr << "report_bench: " << error.what() << "\n";
    return 1;
  }
}
