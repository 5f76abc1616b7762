// The report of one module run as JSON and as the closing lines of a command.
#include "shell/run_report.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "shell/json_text.hpp"
#include "shell/spanish_number.hpp"

#ifndef BRAE_VERSION
#define BRAE_VERSION "0.0.0"
#endif

namespace brae::shell {
namespace {

constexpr std::string_view kWarningStart = "Advertencia";

void key(std::string_view name, std::string& out) {
  append_json_string(name, out);
  out.push_back(':');
}

void string_list(const std::vector<std::string>& texts, std::string& out) {
  out.push_back('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string(texts[i], out);
  }
  out.push_back(']');
}

//! The members of an object whose values are numbers, in order (no braces).
void number_members(std::initializer_list<std::pair<const char*, double>> members,
                    std::string& out) {
  bool first = true;
  for (const auto& [name, value] : members) {
    if (!first) out.push_back(',');
    first = false;
    key(name, out);
    append_json_number(value, out);
  }
}

//! An object with a member per item, named by `name_of`, its value written by
//! `value_of`.
template <class Item, class Name, class Value>
void object_of(const std::vector<Item>& items, Name name_of, Value value_of, std::string& out) {
  out.push_back('{');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    key(name_of(items[i]), out);
    value_of(items[i]);
  }
  out.push_back('}');
}

void sheet_totals(const std::vector<SheetTotals>& sheets, std::string& out) {
  object_of(
      sheets, [](const SheetTotals& sheet) { return sheet.sheet; },
      [&](const SheetTotals& sheet) {
        out += "{\"filas\":" + std::to_string(sheet.rows) + ",";
        number_members({{"INVA", sheet.INVA}, {"INVTR", sheet.INVTR}, {"BRAFO", sheet.BRAFO}}, out);
        out.push_back('}');
      },
      out);
}

void level_totals(const std::vector<LevelTotals>& types, std::string& out) {
  object_of(
      types, [](const LevelTotals& type) { return type.type; },
      [&](const LevelTotals& type) {
        out.push_back('{');
        number_members({{"N1", type.N1}, {"N2", type.N2}, {"N3", type.N3}, {"N4", type.N4}}, out);
        out.push_back('}');
      },
      out);
}

void reconciliation(const std::vector<Reconciliation>& types, std::string& out) {
  object_of(
      types, [](const Reconciliation& type) { return type.type; },
      [&](const Reconciliation& type) {
        out.push_back('{');
        number_members({{"valorado", type.valued}, {"resumido", type.summarized}}, out);
        out += ",\"fuera\":[";
        for (std::size_t j = 0; j < type.left_out.size(); ++j) {
          const LeftOut& part = type.left_out[j];
          if (j > 0) out.push_back(',');
          out.push_back('{');
          key("motivo", out);
          append_json_string(part.reason, out);
          out.push_back(',');
          number_members({{"valor", part.value}}, out);
          out += ",\"filas\":" + std::to_string(part.rows) + "}";
        }
        out += "]}";
      },
      out);
}

//! An amount as a reader of Spanish expects it: "1.234.567,89"; a value that
//! is not finite by what it is.
std::string spanish_amount(double value) {
  if (std::isnan(value)) return "indefinido";
  if (std::isinf(value)) return value > 0 ? "infinito" : "-infinito";
  return spanish_number(value);
}

std::string seconds_text(double seconds) {
  return spanish_number(seconds) + " s";
}

std::string rows_text(std::int64_t rows) {
  return std::to_string(rows) + (rows == 1 ? " fila" : " filas");
}

}  // namespace

std::string report_json(const RunReport& report) {
  std::string out = "{\"modulo\":" + std::to_string(report.module) + ",";
  key("archivo", out);
  append_json_string(report.file, out);
  out.push_back(',');
  key("hora", out);
  append_json_string(report.time, out);
  out.push_back(',');
  key("version", out);
  append_json_string(report.version, out);
  out.push_back(',');
  key("lineas", out);
  string_list(report.lines, out);
  out.push_back(',');
  key("advertencias", out);
  string_list(report.warnings, out);
  out.push_back(',');
  key("totales", out);
  if (report.module == 1) {
    sheet_totals(report.sheet_totals, out);
  } else {
    level_totals(report.level_totals, out);
    out.push_back(',');
    key("conciliacion", out);
    reconciliation(report.reconciliation, out);
  }
  out.push_back('}');
  return out;
}

bool is_warning_line(std::string_view line) {
  return line.substr(0, kWarningStart.size()) == kWarningStart;
}

void set_lines(RunReport& report, std::vector<std::string> lines) {
  report.warnings.clear();
  for (const std::string& line : lines) {
    if (is_warning_line(line)) report.warnings.push_back(line);
  }
  report.lines = std::move(lines);
}

std::string iso_local_time(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset_minutes = local.tm_gmtoff / 60;
  const long magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char offset[48];
  std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", offset_minutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return std::string(text) + offset;
}

std::string program_version() {
  return BRAE_VERSION;
}

std::string report_text(const RunReport& report) {
  std::string out = "Archivo escrito: " + report.output_file + "\n";
  for (const auto& [sheet, rows] : report.output_sheets) {
    out += "  " + sheet + ": " + rows_text(rows) + "\n";
  }
  if (report.module == 1) {
    out += "Totales de \"ValorReconocido\" por hoja valorada:\n";
    for (const SheetTotals& sheet : report.sheet_totals) {
      out += "  " + sheet.sheet + " (" + rows_text(sheet.rows) + "): INVA " +
             spanish_amount(sheet.INVA) + "; INVTR " + spanish_amount(sheet.INVTR) + "; BRAFO " +
             spanish_amount(sheet.BRAFO) + "\n";
    }
  } else {
    out += "Totales del resumen por tipo y nivel:\n";
    for (const LevelTotals& type : report.level_totals) {
      out += "  " + type.type + ": N1 " + spanish_amount(type.N1) + "; N2 " +
             spanish_amount(type.N2) + "; N3 " + spanish_amount(type.N3) + "; N4 " +
             spanish_amount(type.N4) + "\n";
    }
    out += "Conciliación con el archivo valorado:\n";
    for (const Reconciliation& type : report.reconciliation) {
      out += "  " + type.type + ": valorado " + spanish_amount(type.valued) + "; resumido " +
             spanish_amount(type.summarized) + "\n";
      for (const LeftOut& part : type.left_out) {
        out += "    fuera del resumen, " + part.reason + ": " + spanish_amount(part.value) + " (" +
               rows_text(part.rows) + ")\n";
      }
    }
  }
  // Not "Advertencia..." at the start: the line is no warning of the run.
  out += "Total de advertencias: " + std::to_string(report.warnings.size()) + "\n";
  out += "Tiempo: " + seconds_text(report.seconds) + "\n";
  return out;
}

}  // namespace brae::shell
