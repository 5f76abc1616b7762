// Module 1 at scale: reads an operator's three workbooks, values the inventory
// and writes the valued workbook, timing each phase and the process's peak
// memory. The writing is timed as module 1 writes: each valued sheet written
// on its own (write_sheet, in sheet order here, where the run writes each as
// its chain values it), then the workbook assembled from them in memory and
// saved; in the valued workbook's look and plain, side by side, to show what
// the look costs.
//
//   module1_bench medir DIR BRA0 LISTAS INVENTARIO   measure on DIR's files
//   module1_bench generar DIR [FILAS]                 write an own inventory
//
// The own inventory has rows to value only on the five simple sheets (the
// distribution sheets largest), about FILAS rows in all (1,000,000 by default),
// with a share of BRAFO rows found in its BRA0. Generation runs in its own
// process so that its memory does not count in the measured peak.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "reference/parameters.hpp"
#include "shell/app_paths.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"
#include "valuation/valued_workbook_look.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/temporary_file.hpp"
#include "xlsx/writer.hpp"

namespace {

namespace fs = std::filesystem;
using brae::Cell;
using brae::Table;
using brae::Workbook;
using Clock = std::chrono::steady_clock;

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr std::size_t kDefaultRows = 1000000;
constexpr int kBrafoEvery = 20;  // one BRAFO row in twenty
constexpr int kWriteRounds = 5;

// The kernel keeps this figure as a high-water mark: it can rise between two calls but not fall. A
// reading taken after a phase therefore covers that phase and whatever came before it, not the
// phase alone.
double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / kBytesPerMiB;  // ru_maxrss is KiB
}

//! Processor time of every thread of the process so far.
double processor_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  // User and system time are added over the threads, so with several at work the sum can outrun
  // the wall clock. Only the difference of two readings measures a piece of work.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- generation --------------------------------------------------------------

std::vector<std::string> codes_of_category(const Table& catalogue, int categoria) {
  std::vector<std::string> codes;
  const auto& units = catalogue["Unidad Constructiva"];
  const auto& categories = catalogue["Categoria"];
  for (std::size_t i = 0; i < catalogue.rows(); ++i) {
    if (categories[i].is_number() && categories[i].as_double() == categoria) {
      codes.emplace_back(units[i].as_text());
    }
  }
  // generate() takes a random number modulo the size of this list, and a modulo by zero is
  // undefined, so an empty list has to stop here.
  if (codes.empty())
    throw brae::Error("el catálogo no tiene unidades de la categoría " + std::to_string(categoria));
  return codes;
}

// What generate() needs to fill one sheet. extra_columns go after kCommon and get their cells from
// extra_value() by name; a sheet without a plan is written with headers only.
struct SheetPlan {
  const char* name;
  int categoria;
  double share;  // of all rows
  std::vector<std::string> extra_columns;
  std::vector<std::string> bra0_extra;  // the sheet's cross-reference set; empty: no BRA0 sheet
};

// The row built in generate() fills these nine columns by position, so a column added, removed or
// moved here needs the same change in that row.
const std::vector<std::string> kCommon = {"Tipo Inventario",
                                          "IUA ajustado",
                                          "Unidad Constructiva",
                                          "STR construcción",
                                          "Año entrada operación",
                                          "Año salida operación",
                                          "ActivoReconocido",
                                          "ActivoReconocidoVerificador",
                                          "RPP"};

// Picks a value by column name, or an empty cell for a name with no branch. Draws come from the
// shared generator, so a new branch or another column order shifts the values that follow.
Cell extra_value(const std::string& column, std::mt19937_64& random) {
  if (column == "Tipo inversión") return Cell(random() % 2 ? "I" : "II");
  if (column == "Fracción costo") return Cell(100);
  // random() % 51 is 0 to 50, so the result lies between 50 and 100, both included.
  if (column == "Porcentaje uso") return Cell(static_cast<long long>(50 + random() % 51));
  if (column == "IUS" || column == "IUL") return Cell(static_cast<long long>(1 + random() % 900));
  if (column == "Capacidad") return Cell(static_cast<double>(random() % 300) / 10);
  if (column == "Cantidad" || column == "Cantidad INVTR" || column == "Cantidad BRAFO") {
    return Cell(static_cast<long long>(1 + random() % 5));
  }
  if (column == "RPP INVTR") return Cell(static_cast<double>(random() % 30) / 100);
  if (column == "Longitud") return Cell(static_cast<double>(random() % 5000) / 10);
  return Cell();
}

void generate(const fs::path& dir, std::size_t total_rows) {
  const brae::reference::Catalogues catalogues =
      brae::reference::load_catalogues(brae::shell::app_folder() / "aux_files");
  // The loop below finds a plan by sheet name, so a name that is not in format_inv() would write
  // no rows. The shares add up to 1.
  const std::vector<SheetPlan> plans = {
      {"formato5_UC_compensaciones",
       2,
       0.05,
       {"Tipo inversión", "Fracción costo", "Porcentaje uso", "IUS", "Capacidad"},
       {"IUS", "Capacidad"}},
      {"formato8_UC_eq_linea",
       9,
       0.10,
       {"Tipo inversión", "Fracción costo", "IUL", "Cantidad"},
       {"IUL"}},
      {"formato9_UC_equipos_SE", 5, 0.15, {"Tipo inversión", "Fracción costo", "IUS"}, {"IUS"}},
      {"formato11_trafos_N1", 11, 0.30, {}, {}},
      {"formato12_redes_N1",
       12,
       0.40,
       {"RPP INVTR", "Cantidad INVTR", "Cantidad BRAFO", "Longitud"},
       {}},
  };
  // The seed is fixed, the standard defines the sequence of mt19937_64, and braced lists are
  // evaluated left to right. The same FILAS and the same catalogues therefore give the same cells
  // on each run.
  std::mt19937_64 random(20261218);
  Workbook inventory("inventario.xlsx");
  Workbook bra0("BRA0.xlsx");
  inventory.add("formato2_basicaSE", Table("formato2_basicaSE", {"IUS", "Nombre"}));
  inventory.add("formato3_basicaLineas",
                Table("formato3_basicaLineas", {"IUL", "Tensión de operación", "Nivel"}));
  // Runs on across the sheets instead of starting again on each, so an id names one row of the
  // whole inventory.
  long long next_id = 1;
  for (const std::string& sheet : brae::reference::format_inv()) {
    if (sheet == "formato2_basicaSE" || sheet == "formato3_basicaLineas") continue;
    const SheetPlan* plan = nullptr;
    for (const SheetPlan& p : plans) {
      if (sheet == p.name) plan = &p;
    }
    if (!plan) {  // no rows to value: skipped by the run
      inventory.add(sheet, Table(sheet, kCommon));
      continue;
    }
    std::vector<std::string> columns = kCommon;
    columns.insert(columns.end(), plan->extra_columns.begin(), plan->extra_columns.end());
    std::vector<std::string> bra0_columns = {"IUA", "Año entrada operación", "Tipo Inventario",
                                             "Tipo inversión"};
    bra0_columns.insert(bra0_columns.end(), plan->bra0_extra.begin(), plan->bra0_extra.end());
    Table rows(sheet, columns);
    Table base(sheet, bra0_columns);
    const std::vector<std::string> codes =
        codes_of_category(catalogues.UC_cap14_df, plan->categoria);
    // With 1,000,000 rows, a share of 0.40 gives 400,000; a fraction is dropped.
    const auto n = static_cast<std::size_t>(plan->share * static_cast<double>(total_rows));
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const bool brafo = i % kBrafoEvery == 0;
      const long long id = next_id++;
      // BRAFO rows enter between 1995 and 2014, the rest between 2019 and 2024. A BRAFO's exit
      // year is drawn from 2019 to 2024, so it comes after its entry; the other rows have no exit
      // year.
      const long long entry = brafo ? 1995 + static_cast<long long>(random() % 20)
                                    : 2019 + static_cast<long long>(random() % 6);
      // Nine cells in the order of kCommon. Outside the BRAFO rows, about two thirds are INVA and
      // a third INVTR.
      std::vector<Cell> row = {brafo ? "BRAFO" : (random() % 3 ? "INVA" : "INVTR"),
                               id,
                               codes[random() % codes.size()],
                               Cell(),
                               entry,
                               brafo ? Cell(static_cast<long long>(2019 + random() % 6)) : Cell(),
                               1,
                               1,
                               static_cast<double>(random() % 20) / 100};
      for (const std::string& column : plan->extra_columns)
        row.push_back(extra_value(column, random));
      rows.add_row(std::move(row));
      // Only sheets with a cross-reference set have a BRA0 counterpart: the BRAFO rows of the
      // formato11 and formato12 sheets get none.
      if (brafo && !plan->bra0_extra.empty()) {
        std::vector<Cell> base_row = {id, entry, "INVA", "I"};
        // These cells are drawn anew, so they are independent of the values under the same
        // headings in the inventory row.
        for (const std::string& column : plan->bra0_extra) {
          base_row.push_back(extra_value(column, random));
        }
        base.add_row(std::move(base_row));
      }
    }
    inventory.add(sheet, std::move(rows));
    if (!plan->bra0_extra.empty()) bra0.add(sheet, std::move(base));
  }
  Workbook listas("Listas.xlsx");
  listas.add("f4_UC_trafos", Table("f4_UC_trafos", {"IUA", "NT"}));
  fs::create_directories(dir);
  brae::xlsx::write_workbook_file(bra0, dir / "BRA0.xlsx");
  brae::xlsx::write_workbook_file(listas, dir / "Listas.xlsx");
  brae::xlsx::write_workbook_file(inventory, dir / "inventario.xlsx");
}

// ---- measurement -------------------------------------------------------------

double table_mib(const Workbook& workbook) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < workbook.size(); ++i)
    bytes += workbook.at(i).memory_bytes();
  return static_cast<double>(bytes) / kBytesPerMiB;
}

std::size_t row_count(const Workbook& workbook) {
  std::size_t rows = 0;
  for (std::size_t i = 0; i < workbook.size(); ++i)
    rows += workbook.at(i).rows();
  return rows;
}

int measure(const fs::path& dir, const std::string& bra0_file, const std::string& listas_file,
            const std::string& inventory_file) {
  const brae::reference::Catalogues catalogues =
      brae::reference::load_catalogues(brae::shell::app_folder() / "aux_files");

  const auto read_start = Clock::now();
  brae::valuation::ReferenceInputs inputs;
  inputs.bra0 = std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / bra0_file));
  inputs.listas =
      std::make_shared<const Workbook>(brae::xlsx::read_workbook_file(dir / listas_file));
  brae::xlsx::ReadOptions read;
  read.sheets = brae::reference::format_inv();
  const Workbook inventory = brae::xlsx::read_workbook_file(dir / inventory_file, read);
  const double read_s = seconds_since(read_start);
  const double read_peak = peak_mib();

  std::ostringstream progress;
  const auto value_start = Clock::now();
  Workbook valued;
  try {
    valued = brae::valuation::val_inv_BRAE(inventory, inputs, catalogues, progress);
  } catch (const brae::Error& error) {
    // What ran: the progress lines printed before the failure.
    std::cout << progress.str() << "La valoración no terminó: " << error.what() << "\n";
    return 1;
  }
  const double value_s = seconds_since(value_start);
  const double value_peak = peak_mib();

  // The valued workbook as the action writes it (its look and properties) and
  // plain, in turns, so that both meet the same machine: the best time of each,
  // and the processor time of all threads (less swayed by other work).
  const brae::xlsx::WriteOptions styled = brae::valuation::valued_file_options(
      brae::reference::identify_file(dir / inventory_file), inputs, catalogues.identity);
  const auto write_as_module1 = [&](const brae::xlsx::WriteOptions& options, bool looks,
                                    const fs::path& path) {
    std::vector<brae::xlsx::WrittenSheet> sheets;
    for (std::size_t s = 0; s < valued.size(); ++s) {
      const std::string& name = valued.sheet_names()[s];
      const brae::xlsx::SheetLook look = brae::valuation::valued_sheet_look(name, valued.at(s));
      sheets.push_back(
          brae::xlsx::write_sheet(name, valued.at(s), looks ? &look : nullptr, options));
    }
    brae::xlsx::write_file_atomically(path, brae::xlsx::write_workbook(std::move(sheets), options));
  };
  const auto timed = [](auto&& write, double& best, double& processor) {
    const double processor_start = processor_seconds();
    const auto start = Clock::now();
    write();
    best = std::min(best, seconds_since(start));
    processor += processor_seconds() - processor_start;
  };
  double write_s = std::numeric_limits<double>::infinity(), plain_s = write_s;
  double write_cpu = 0, plain_cpu = 0;
  for (int round = 0; round < kWriteRounds; ++round) {
    timed([&] { write_as_module1({}, false, dir / "valorado_sencillo.xlsx"); }, plain_s, plain_cpu);
    timed([&] { write_as_module1(styled, true, dir / "valorado.xlsx"); }, write_s, write_cpu);
  }
  fs::remove(dir / "valorado_sencillo.xlsx");
  const double total = read_s + value_s + write_s;

  std::printf("filas leídas (inventario): %zu en %zu hojas; filas valoradas escritas: %zu\n",
              row_count(inventory), inventory.size(), row_count(valued));
  std::printf("lectura:    %7.2f s  (BRA0, Listas e inventario)\n", read_s);
  std::printf("valoración: %7.2f s  (%.1f %% del total; objetivo < 25 %%)\n", value_s,
              100 * value_s / total);
  std::printf(
      "escritura:  %7.2f s  (con su aspecto; sin aspecto %.2f s; mejor de %d turnos "
      "alternos)\n",
      write_s, plain_s, kWriteRounds);
  std::printf("  con / sin aspecto: %.3f en tiempo, %.3f en procesador (objetivo <= 1.10)\n",
              write_s / plain_s, write_cpu / plain_cpu);
  std::printf("  procesador por escritura: %.2f s con su aspecto, %.2f s sin aspecto (media)\n",
              write_cpu / kWriteRounds, plain_cpu / kWriteRounds);
  std::printf("total:      %7.2f s\n", total);
  std::printf("tablas en memoria: inventario %.0f MiB, BRA0 %.0f MiB, valorado %.0f MiB\n",
              table_mib(inventory), table_mib(*inputs.bra0), table_mib(valued));
  std::printf(
      "memoria pico: %.0f MiB tras leer, %.0f MiB tras valorar, %.0f MiB al final "
      "(objetivo <= 1536 MiB)\n",
      read_peak, value_peak, peak_mib());
  return 0;
}

}  // namespace

// Exit codes: 0 when done, 1 on failure (a FILAS that std::stoul rejects included), 2 on wrong
// use.
int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "generar") {
      generate(args[1], args.size() > 2 ? std::stoul(args[2]) : kDefaultRows);
      return 0;
    }
    // The three names are joined to DIR with operator/, under which an absolute path replaces DIR,
    // so a workbook may lie elsewhere.
    if (args.size() == 5 && args[0] == "medir") return measure(args[1], args[2], args[3], args[4]);
    std::cerr << "Uso: module1_bench generar DIR [FILAS] | medir DIR BRA0 LISTAS INVENTARIO\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
}
