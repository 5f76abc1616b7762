// The report of one module run: what the user reads after a run, on the page,
// in the console and as JSON (GET /informe, `--informe FILE.json`).
// INTERFACE AGREED BETWEEN HELPERS: the "report-core" helper owns this file as
// src/shell/run_report.hpp (may ADD members/functions, must not rename these);
// the "page" helper copies it verbatim into its branch to code against it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brae::shell {

//! Module 1: one valued sheet, its rows and its "ValorReconocido" summed per
//! inventory type ("INVA", "INVTR", "BRAFO"; a type absent from the sheet is 0).
struct SheetTotals {
  std::string sheet;
  std::int64_t rows = 0;
  double INVA = 0, INVTR = 0, BRAFO = 0;
};

//! Module 2: the summed value of one inventory type at levels N1..N4.
struct LevelTotals {
  std::string type;  // "INVA", "INVTR", "BRAFO"
  double N1 = 0, N2 = 0, N3 = 0, N4 = 0;
};

//! Module 2: value of the valued file that did not reach the summary, by reason.
struct LeftOut {
  std::string reason;  // Spanish, e.g. "nivel fuera de 1 a 4 o vacío"
  double value = 0;
  std::int64_t rows = 0;
};

struct Reconciliation {
  std::string type;               // "INVA", "INVTR", "BRAFO"
  double valued = 0;              // total "ValorReconocido" of that type in the valued file
  double summarized = 0;          // total that reached the four sheets of that type
  std::vector<LeftOut> left_out;  // adds up to valued - summarized exactly
};

//! Module 2 chart: one summary sheet ("INVA_N1".."BRAFO_N4") and its total per year column.
struct SheetYearTotals {
  std::string sheet;
  std::vector<std::pair<std::string, double>> by_year;  // ("Año1", x), ... in column order
};

struct RunReport {
  int module = 1;                                  // 1 or 2
  std::string file;                                // input file name as uploaded / given
  std::string time;                                // ISO 8601 local time of the run's start
  std::string version;                             // program version
  std::vector<std::string> lines;                  // console lines in order (progress and warnings)
  std::vector<std::string> warnings;               // the lines that are warnings ("Advertencia...")
  std::vector<SheetTotals> sheet_totals;           // module 1
  std::vector<LevelTotals> level_totals;           // module 2
  std::vector<Reconciliation> reconciliation;      // module 2
  std::vector<SheetYearTotals> sheet_year_totals;  // module 2 (chart)
  // What was written: the download / output file name, and its sheets with their row counts.
  std::string output_file;
  std::vector<std::pair<std::string, std::int64_t>> output_sheets;
  double seconds = 0;  // elapsed time of the run
};

//! The report as the JSON of GET /informe:
//! {"modulo", "archivo", "hora", "version", "lineas", "advertencias", "totales",
//! "conciliacion"(module 2 only)}
std::string report_json(const RunReport& report);

// Added to the agreed interface:

//! Numbers that are not finite (an infinite "ValorReconocido" read back, and
//! the sums it makes) are written as null, as JSON has no such numbers; every
//! other number as the shortest decimal that reads back as the same double.
//! Texts are valid UTF-8 whatever the file name holds.

//! A console line that is a warning: it starts with "Advertencia".
bool is_warning_line(std::string_view line);
//! The console lines of a run and, among them, its warnings, in order.
void set_lines(RunReport& report, std::vector<std::string> lines);
//! ISO 8601 local time with its offset from UTC, e.g. "2027-01-04T13:05:07+01:00".
std::string iso_local_time(std::chrono::system_clock::time_point time);
//! The program's version, as `valorador --version` prints it.
std::string program_version();
//! What `valorar` and `resumir` print at the end of a run: the file written,
//! its sheets and rows, the totals and the elapsed time.
std::string report_text(const RunReport& report);

}  // namespace brae::shell
