// `valorador leer ARCHIVO [--hojas H1,H2] [--json]`: shows how the tool reads a
// workbook. Without --json, each sheet with its row and column counts and the
// kinds of value found in each column; with --json, the whole content as
// {"<sheet>": {"columns": [...], "rows": [[cell, ...], ...]}}, each cell tagged
// {"i": whole}, {"f": fraction}, {"s": text} or null when empty.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "shell/commands.hpp"
#include "shell/json_text.hpp"
#include "xlsx/reader.hpp"

namespace brae::shell {
namespace {

constexpr const char* kLeerUsage =
    "Uso: valorador leer ARCHIVO [--hojas H1,H2] [--json]\n"
    "  --hojas H1,H2  solo esas hojas, en ese orden\n"
    "  --json         cada celda, en JSON, en lugar del resumen por hoja\n";
// Size of pending JSON text above which print_json writes it out.
constexpr std::size_t kFlushBytes = 1 << 20;

// Splits at each comma without trimming or dropping anything: "A,,B" gives "A", "" and "B", and an
// empty list gives one empty name.
std::vector<std::string> split_sheet_list(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto comma = list.find(',', start);
    // For the last name comma is npos, and the huge count makes substr take the rest of the text.
    out.push_back(list.substr(start, comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

void append_json_cell(const Cell& cell, std::string& out) {
  char digits[32];
  switch (cell.kind()) {
    case Kind::Empty:
      out += "null";
      return;
    case Kind::Int: {
      const auto end = std::to_chars(digits, digits + sizeof digits, cell.as_int()).ptr;
      out += "{\"i\":";
      out.append(digits, end);
      out.push_back('}');
      return;
    }
    case Kind::Float: {
      const double v = cell.as_double();
      // JSON has no number for infinity, so it is written as a string under the same "f" tag.
      if (std::isinf(v)) {
        out += v > 0 ? "{\"f\":\"Infinity\"}" : "{\"f\":\"-Infinity\"}";
        return;
      }
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // at most 24 characters, whatever the locale.
      const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
      out += "{\"f\":";
      out.append(digits, end);
      // A whole fraction keeps a decimal point, as the truth files write it.
      if (std::string_view(digits, end - digits).find_first_of(".e") == std::string_view::npos) {
        // So 3.0, which to_chars writes as "3", ends up as "3.0" and stays distinct from a whole
        // number, while 1e+30 is left alone.
        out += ".0";
      }
      out.push_back('}');
      return;
    }
    case Kind::Text:
      out += "{\"s\":";
      append_json_string(cell.as_text(), out);
      out.push_back('}');
      return;
  }
}

// Builds the text in one string and empties it to the stream as it grows, so a large workbook is
// not held twice in full.
void print_json(const Workbook& workbook, std::ostream& os) {
  std::string out = "{";
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const Table& table = workbook.at(s);
    if (s > 0) out += ",";
    out += "\n";
    append_json_string(workbook.sheet_names()[s], out);
    out += ":{\"columns\":[";
    for (std::size_t c = 0; c < table.width(); ++c) {
      if (c > 0) out.push_back(',');
      append_json_string(table.columns()[c], out);
    }
    out += "],\"rows\":[";
    for (std::size_t r = 0; r < table.rows(); ++r) {
      // Separators go before an item and depend on its index, not on the pending text, so clearing
      // the buffer between rows cannot lose a comma.
      out += r > 0 ? ",\n[" : "\n[";
      for (std::size_t c = 0; c < table.width(); ++c) {
        if (c > 0) out.push_back(',');
        append_json_cell(table.column(c)[r], out);
      }
      out.push_back(']');
      // Tested once per row, so the buffer can exceed the limit by the length of a row.
      if (out.size() > kFlushBytes) {
        os << out;
        out.clear();
      }
    }
    out += "]}";
  }
  out += "\n}\n";
  os << out << std::flush;
}

// Marks each kind seen, using the numeric value of Kind as index; the order of names must
// therefore match that of the enumeration.
std::string kinds_found(const Column& column) {
  bool found[4] = {false, false, false, false};
  for (const Cell& cell : column)
    found[static_cast<int>(cell.kind())] = true;
  static const char* names[4] = {"vacío", "entero", "fracción", "texto"};
  std::string out;
  // Empty comes last: a column of texts with gaps reads "texto, vacío".
  for (int k : {1, 2, 3, 0}) {
    if (!found[k]) continue;
    if (!out.empty()) out += ", ";
    out += names[k];
  }
  // Every cell marks some kind, so an empty result means the column has no cells.
  return out.empty() ? "sin filas" : out;
}

void print_summary(const Workbook& workbook, std::ostream& os) {
  os << "Libro \"" << workbook.file_name() << "\": " << workbook.size() << " hojas\n";
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const Table& table = workbook.at(s);
    os << "Hoja \"" << workbook.sheet_names()[s] << "\": " << table.rows() << " filas, "
       << table.width() << " columnas\n";
    for (std::size_t c = 0; c < table.width(); ++c) {
      os << "  \"" << table.columns()[c] << "\": " << kinds_found(table.column(c)) << "\n";
    }
    os << std::flush;
  }
}

}  // namespace

int run_leer(const Args& args) {
  return run_command(args, kLeerUsage, "Error: ", [&](std::vector<std::string>& files) {
    const CommandLine line(
        args, {.value_options = {"--hojas"}, .flags = {"--json"}, .max_positional = 1});
    if (line.positional().empty()) throw UsageError("Falta el archivo a leer");
    // Hands run_command the bare file name, without its folders.
    files = {std::filesystem::path(line.positional().front()).filename().string()};
    xlsx::ReadOptions options;
    // Without --hojas the reader's default sheet selection stays in force.
    if (const auto sheets = line.value("--hojas")) options.sheets = split_sheet_list(*sheets);
    // The workbook is read before anything is printed, so a reading error leaves no partial
    // output.
    const Workbook workbook = xlsx::read_workbook_file(line.positional().front(), options);
    if (line.flag("--json")) {
      print_json(workbook, std::cout);
    } else {
      print_summary(workbook, std::cout);
    }
  });
}

}  // namespace brae::shell
