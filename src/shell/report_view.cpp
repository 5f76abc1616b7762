// Amounts are shown in Spanish form, to the cent; each amount also carries its
// exact value (shortest decimal that reads back as the same number) in a
// data-value attribute, so that what is shown can be checked against the file.
#include "shell/report_view.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "shell/page_view.hpp"
#include "shell/spanish_number.hpp"

namespace brae::shell {
namespace {

std::string exact(double value) {
  if (!std::isfinite(value)) return "";
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

mstch::map amount(double value) {
  return mstch::map{{"text", spanish_number(value)}, {"exact", exact(value)}};
}

mstch::array sheet_totals(const RunReport& report) {
  mstch::array rows;
  for (const SheetTotals& sheet : report.sheet_totals) {
    rows.push_back(mstch::map{{"sheet", sheet.sheet},
                              {"rows", spanish_count(sheet.rows)},
                              {"INVA", amount(sheet.INVA)},
                              {"INVTR", amount(sheet.INVTR)},
                              {"BRAFO", amount(sheet.BRAFO)}});
  }
  return rows;
}

mstch::array level_totals(const RunReport& report) {
  mstch::array rows;
  for (const LevelTotals& type : report.level_totals) {
    rows.push_back(mstch::map{{"type", type.type},
                              {"N1", amount(type.N1)},
                              {"N2", amount(type.N2)},
                              {"N3", amount(type.N3)},
                              {"N4", amount(type.N4)}});
  }
  return rows;
}

mstch::array reconciliation(const RunReport& report) {
  mstch::array types;
  for (const Reconciliation& type : report.reconciliation) {
    mstch::array parts;
    for (const LeftOut& part : type.left_out) {
      parts.push_back(mstch::map{{"reason", part.reason},
                                 {"value", amount(part.value)},
                                 {"rows", spanish_count(part.rows)},
                                 {"not_zero", part.value != 0}});
    }
    const double left_out = type.valued - type.summarized;
    types.push_back(mstch::map{{"type", type.type},
                               {"valued", amount(type.valued)},
                               {"summarized", amount(type.summarized)},
                               {"left_out", amount(left_out)},
                               {"left_out_not_zero", left_out != 0},
                               {"has_parts", !parts.empty()},
                               {"parts", parts}});
  }
  return types;
}

// Small multiples: one chart per summary sheet, all on the scale of the
// largest yearly total, so that the sheets compare at a glance.
constexpr double kChartWidth = 176, kChartHeight = 96, kPlotTop = 6, kPlotBottom = 80;

//! "Año3" as "3", under its bar; the title of the bar keeps the full name.
std::string short_year(const std::string& year) {
  const std::string prefix = "Año";
  return year.starts_with(prefix) && year.size() > prefix.size() ? year.substr(prefix.size())
                                                                 : year;
}

mstch::array charts(const RunReport& report) {
  double largest = 0;
  for (const SheetYearTotals& sheet : report.sheet_year_totals) {
    for (const auto& [year, value] : sheet.by_year) {
      if (std::isfinite(value)) largest = std::max(largest, std::fabs(value));
    }
  }
  mstch::array found;
  for (const SheetYearTotals& sheet : report.sheet_year_totals) {
    const std::size_t n = std::max<std::size_t>(sheet.by_year.size(), 1);
    const double slot = kChartWidth / static_cast<double>(n);
    mstch::array bars;
    double total = 0;
    for (std::size_t i = 0; i < sheet.by_year.size(); ++i) {
      const auto& [year, value] = sheet.by_year[i];
      total += value;
      const double share = largest > 0 && std::isfinite(value) ? std::fabs(value) / largest : 0;
      const double height = share * (kPlotBottom - kPlotTop);
      bars.push_back(mstch::map{{"x", exact(i * slot + slot * 0.15)},
                                {"y", exact(kPlotBottom - height)},
                                {"width", exact(slot * 0.7)},
                                {"height", exact(height)},
                                {"label_x", exact(i * slot + slot / 2)},
                                {"year", year},
                                {"short_year", short_year(year)},
                                {"value", spanish_number(value)}});
    }
    found.push_back(mstch::map{{"sheet", sheet.sheet},
                               {"total", spanish_number(total)},
                               {"width", exact(kChartWidth)},
                               {"height", exact(kChartHeight)},
                               {"axis_y", exact(kPlotBottom)},
                               {"label_y", exact(kChartHeight - 4)},
                               {"bars", bars}});
  }
  return found;
}

//! "2027-01-04T13:05:07+01:00" as "04/01/2027 13:05:07", as the page writes
//! times; any other text as it is.
std::string shown_time(const std::string& iso) {
  const bool iso_form = iso.size() >= 19 && iso[4] == '-' && iso[7] == '-' && iso[10] == 'T' &&
                        iso[13] == ':' && iso[16] == ':';
  if (!iso_form) return iso;
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4) + " " +
         iso.substr(11, 8);
}

//! Headings one level below the module's own on the page, or from the top on
//! a page of its own.
mstch::map report_context(const RunReport& report, bool standalone) {
  mstch::array warnings;
  for (const std::string& line : report.warnings)
    warnings.push_back(mstch::map{{"line", line}});
  mstch::array output_sheets;
  for (const auto& [sheet, rows] : report.output_sheets) {
    output_sheets.push_back(mstch::map{{"sheet", sheet}, {"rows", spanish_count(rows)}});
  }
  mstch::array lines;
  for (const std::string& line : report.lines)
    lines.push_back(mstch::map{{"line", line}});
  return mstch::map{
      {"module", std::to_string(report.module)},
      {"module1", report.module == 1},
      {"module2", report.module == 2},
      {"file", report.file},
      {"time", shown_time(report.time)},
      {"version", report.version},
      {"seconds", spanish_number(report.seconds, 2)},
      {"output_file", report.output_file},
      {"output_sheets", output_sheets},
      {"output_sheet_count", std::to_string(output_sheets.size())},
      {"warning_count", std::to_string(warnings.size())},
      {"has_warnings", !warnings.empty()},
      {"warnings", warnings},
      {"lines", lines},
      {"line_count", std::to_string(lines.size())},
      {"sheet_totals", sheet_totals(report)},
      {"level_totals", level_totals(report)},
      {"reconciliation", reconciliation(report)},
      {"has_reconciliation", !report.reconciliation.empty()},
      {"charts", charts(report)},
      {"has_charts", !report.sheet_year_totals.empty()},
      {"standalone", standalone},
      {"heading", std::string(standalone ? "h1" : "h3")},
      {"subheading", std::string(standalone ? "h2" : "h4")},
  };
}

}  // namespace

std::string render_report_fragment(const std::filesystem::path& template_folder,
                                   const RunReport& report) {
  return render_fragment(template_folder, "run_report.html", report_context(report, false));
}

std::string render_report_page(const std::filesystem::path& template_folder,
                               const RunReport& report) {
  return render_page(template_folder, "Informe del módulo " + std::to_string(report.module),
                     "run_report.html", report_context(report, true));
}

}  // namespace brae::shell
