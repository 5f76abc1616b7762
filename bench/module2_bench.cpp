// Module 2 at the benchmark scale.
//
//   module2_bench generate FILE ROWS   writes a synthetic valued inventory of
//                                      about ROWS rows over the eleven sheets
//   module2_bench run FILE             sums it as the module-2 action does and
//                                      reports the time of each stage and the
//                                      process's peak memory
//
// The two are separate processes so that the peak memory of a run is the run's
// own. The stages are those of summarize_upload, timed one by one: the file
// read into memory, the workbook read, the summing, the summary written.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "reference/parameters.hpp"
#include "summary/steps.hpp"
#include "summary/summary.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace {

using Clock = std::chrono::steady_clock;

//! Share of the rows each sheet gets, roughly as in a large operator.
struct SheetShare {
  const char* sheet;
  double share;
};
// The shares add up to 1. The order of this table is also the order in which the sheets are filled
// from one generator, so moving a line changes the cells of the sheets after it.
constexpr SheetShare kShares[] = {
    {"formato2_basicaSE", 0.01},
    {"formato3_basicaLineas", 0.01},
    {"formato4_UC_transformadores", 0.02},
    {"formato5_UC_compensaciones", 0.01},
    {"formato6_UC_SE", 0.25},
    {"formato7_UC_lineas", 0.12},
    {"formato8_UC_eq_linea", 0.10},
    {"formato9_UC_equipos_SE", 0.15},
    {"formato10_CC", 0.005},
    {"formato11_trafos_N1", 0.15},
    {"formato12_redes_N1", 0.175},
};

const char* const kTypes[] = {"INVA", "INVTR", "BRAFO"};

// Column names and cells are built in two separate places from the same flags (basic,
// transformers, substation) and matched by position, so a change to one list needs the same change
// in the other: 14 shared cells, then five on the transformer sheet or three on the substation
// sheet, then ValorReconocido, which the two basic sheets lack.
brae::Table valued_sheet(const std::string& sheet, std::size_t rows, std::mt19937_64& random) {
  const bool basic = sheet == "formato2_basicaSE" || sheet == "formato3_basicaLineas";
  const bool transformers = sheet == "formato4_UC_transformadores";
  const bool substation = sheet == "formato6_UC_SE";
  std::vector<std::string> columns = {"IUA ajustado",
                                      "IUS",
                                      "Tipo Inventario",
                                      "Unidad Constructiva",
                                      "Cantidad",
                                      "Año entrada operación",
                                      "Año salida operación",
                                      "ValorInstalado",
                                      "RPP",
                                      "Fracción costo",
                                      "Categoria",
                                      "FactorValorReconocido",
                                      "NT_UC",
                                      "NT"};
  if (transformers) {
    for (const char* c : {"Nivel alta", "Nivel baja 1", "Nivel baja 2", "FactorSecundarioVerif",
                          "FactorTerciarioVerif"}) {
      columns.push_back(c);
    }
  }
  if (substation) {
    for (const char* c : {"Nivel alta", "Nivel baja 1", "Nivel baja 2"})
      columns.push_back(c);
  }
  if (!basic) columns.push_back("ValorReconocido");

  std::uniform_int_distribution<int> type(0, 2), level(1, 4), category(1, 12), year(2015, 2026),
      permille(0, 999);
  std::uniform_real_distribution<double> value(1e3, 5e7);
  brae::Table table(sheet, columns);
  table.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const char* t = kTypes[type(random)];
    const bool brafo = std::string(t) == "BRAFO";
    int nt = level(random);
    if (sheet == "formato11_trafos_N1" || sheet == "formato12_redes_N1") nt = 1;
    // permille gives 0 to 999, so below 100 is one row in ten. The draw happens only on the two
    // sheets that can have such rows, because && stops at a false left side.
    const bool three_winding = (transformers || substation) && permille(random) < 100;
    // The identifiers derive from the row number: r = 5 at level 2 gives IUA1000005, S5, N2S5 and
    // a quantity of 3. As r starts at 0 on each sheet, IUA values repeat from sheet to sheet,
    // while the 4,000 IUS values repeat within a large one. A three-winding row carries NT 10 and
    // keeps its drawn level in NT_UC.
    std::vector<brae::Cell> cells = {
        brae::Cell("IUA" + std::to_string(1000000 + r)),
        brae::Cell("S" + std::to_string(r % 4000)),
        brae::Cell(t),
        brae::Cell("N" + std::to_string(nt) + "S" + std::to_string(r % 97)),
        brae::Cell(1 + static_cast<int>(r % 3)),
        brae::Cell(year(random)),
        brafo ? brae::Cell(year(random)) : brae::Cell(),
        brae::Cell(value(random)),
        brae::Cell(0.1),
        brae::Cell(100),
        brae::Cell(category(random)),
        brae::Cell(1),
        brae::Cell(nt),
        brae::Cell(three_winding ? 10 : nt)};
    if (transformers) {
      for (const brae::Cell& c :
           {brae::Cell(4), brae::Cell(3), brae::Cell(2), brae::Cell(0.6), brae::Cell(0.4)}) {
        cells.push_back(c);
      }
    }
    if (substation) {
      for (const brae::Cell& c : {brae::Cell(4), brae::Cell(3), brae::Cell(2)})
        cells.push_back(c);
    }
    if (!basic) cells.push_back(brae::Cell(value(random)));
    table.add_row(std::move(cells));
  }
  return table;
}

int generate(const std::string& file, std::size_t rows) {
  // A fixed seed repeats the workbook with the same library; the distributions may map the
  // engine's numbers differently in another standard library.
  std::mt19937_64 random(20191);
  brae::Workbook valued;
  std::size_t total = 0;
  for (const SheetShare& share : kShares) {
    // Fractions are dropped, hence the printed total: for 100 rows formato10_CC gets 0 (from 0.5)
    // and formato12_redes_N1 gets 17 (from 17.5), 99 in all.
    const auto n = static_cast<std::size_t>(share.share * static_cast<double>(rows));
    valued.add(share.sheet, valued_sheet(share.sheet, n, random));
    total += n;
  }
  brae::xlsx::write_workbook_file(valued, file);
  std::cout << "valued workbook: " << file << ", " << total << " rows" << std::endl;
  return 0;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The kernel's high-water mark, in KiB on Linux; it does not go down when memory is freed.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int run(const std::string& file) {
  auto start = Clock::now();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string upload = std::move(buffer).str();
  const double load = seconds_since(start);

  start = Clock::now();
  brae::xlsx::ReadOptions options;
  options.memory_limit = brae::xlsx::kMaxValuedWorkbookBytes;  // as the action reads it
  brae::Workbook dfs =
      brae::summary::inventory_sheets(brae::xlsx::read_workbook_bytes(upload, file, options));
  const double read = seconds_since(start);
  std::size_t rows = 0;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < dfs.size(); ++i) {
    rows += dfs.at(i).rows();
    bytes += dfs.at(i).memory_bytes();
  }
  const long rss_after_read = peak_rss_kib();

  std::ostringstream progress;
  start = Clock::now();
  const brae::summary::Summary summary = brae::summary::sum_inv_val(dfs, progress);
  const double summing = seconds_since(start);

  // As the action writes it: in its look, naming the upload by its digest.
  start = Clock::now();
  const brae::Workbook sheets = brae::summary::summary_workbook(summary);
  const std::string written = brae::xlsx::write_workbook(
      sheets, brae::summary::summary_workbook_options(
                  sheets, brae::reference::identify_bytes(file, upload)));
  const double write = seconds_since(start);

  const double total = load + read + summing + write;
  std::printf("rows read: %zu (workbook in memory: %.1f MiB)\n", rows, bytes / 1048576.0);
  std::printf("file load: %.3f s\n", load);
  std::printf("read:      %.3f s\n", read);
  std::printf("summing:   %.3f s  (%.1f %% of the run)\n", summing, 100.0 * summing / total);
  std::printf("write:     %.3f s  (%zu bytes)\n", write, written.size());
  std::printf("total:     %.3f s\n", total);
  std::printf("peak memory: %.1f MiB (%.1f MiB after the read)\n", peak_rss_kib() / 1024.0,
              rss_after_read / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    // The argument count must match exactly, or the usage line is printed and 2 returned. A ROWS
    // that is not a number makes std::stoul throw, which ends in 1.
    if (command == "generate" && argc == 4) return generate(argv[2], std::stoul(argv[3]));
    if (command == "run" && argc == 3) return run(argv[2]);
    std::cerr << "Uso: module2_bench generate ARCHIVO FILAS | module2_bench run ARCHIVO\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
}
