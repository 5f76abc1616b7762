// The line sheets of the sample inventory: the basic line sheet
// "formato3_basicaLineas", from which the line table takes each line's voltage
// and level, and the line units "formato7_UC_lineas".
//
// Planted in the basic sheet: a line listed twice (first without voltage), a
// line without any voltage and a line whose IUL is written as a text. Planted
// among the units: conductors and fittings underground on the 44 kV line and
// on a 34.5 kV line, "N4L93" on a line of level 3 and on the line without
// voltage, a conductor without its number of conductors, an IUL written as a
// text of digits and a quantity that is not a number.
#include <string>

#include "reference/names.hpp"
#include "sample/catalogue_codes.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/sheet_units.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

Cell line_name(std::int64_t iul) {
  return Cell("Línea " + std::to_string(iul));
}

void write_basic_line(SheetBuilder& sheet, Random& rng, Cell iul, std::int64_t line,
                      bool with_voltage) {
  sheet.column(kIUL).push_back(std::move(iul));
  sheet.column(kTipoInventario).push_back(Cell(rng.percent(85) ? kINVA : kINVTR));
  sheet.column("Nombre").push_back(line_name(line));
  if (with_voltage) {
    sheet.column(kTensionOperacion).push_back(Cell::fraction(OperatorPlan::line_voltage(line)));
  }
  sheet.column(kNivel).push_back(Cell::integer(OperatorPlan::line_level(line)));
  sheet.column(kAnoEntrada).push_back(Cell::integer(rng.between(kFirstYear, kLastYear)));
  sheet.end_row();
}

struct LineRow {
  PickedUnit unit;
  bool conductor;
  Cell iul;
};

}  // namespace

Table make_basic_lines(const OperatorPlan& plan) {
  Random rng = plan.stream(kBasicLines);
  SheetBuilder sheet(sheet_name(kBasicLines),
                     {kIUL, kTipoInventario, "Nombre", kTensionOperacion, kNivel, kAnoEntrada},
                     static_cast<std::size_t>(plan.lines()) + 1);
  for (std::int64_t line = 1; line <= plan.lines(); ++line) {
    if (line == kLineListedTwice) write_basic_line(sheet, rng, Cell::integer(line), line, false);
    const Cell iul =
        line == kLineWithTextIul ? Cell("000" + std::to_string(line)) : Cell::integer(line);
    write_basic_line(sheet, rng, iul, line, line != kLineWithoutVoltage);
  }
  return sheet.build();
}

Table make_line_units(const OperatorPlan& plan) {
  UcSheet sheet(plan, kLineUnits, {kIUL, kCantidad, kNumeroConductores, kCR});
  Random rng = plan.stream(kLineUnits);
  UnitPicker units(plan.codes());

  auto write = [&](const Identity& who, const LineRow& line, std::optional<std::int64_t> entry) {
    sheet.common(rng, who, line.unit.code, line.unit.str, entry);
    sheet.column(kIUL).push_back(line.iul);
    if (line.conductor) {
      sheet.column(kCantidad).push_back(
          Cell::fraction(static_cast<double>(rng.between(10, 2000)) / 100));
      const std::uint64_t draw = rng.below(10);
      sheet.column(kNumeroConductores).push_back(Cell::integer(draw < 7 ? 3 : draw < 9 ? 6 : 1));
    } else {
      sheet.column(kCantidad).push_back(Cell::integer(rng.between(1, 10)));
    }
    if (who.brafo()) {
      sheet.column(kCR).push_back(Cell::integer(rng.between(10, 900) * 1'000'000));
    }
    sheet.end_row();
  };
  auto drawn = [&](std::int64_t iul, std::optional<LineKind> wanted = std::nullopt,
                   Construction construction = Construction::Drawn) {
    const LineKind kind = wanted ? *wanted : draw_line_kind(rng);
    return LineRow{line_unit(rng, units, kind, OperatorPlan::line_level(iul), construction),
                   is_conductor(kind), Cell::integer(iul)};
  };
  auto row = [&](const Identity& who, std::optional<std::int64_t> entry) {
    write(who, drawn(rng.between(1, plan.lines())), entry);
  };
  write_planted_rows(sheet, kLineUnits, row);

  IdentityDraw& ids = sheet.ids();
  write(ids.inventory(kINVA), drawn(kLine44kV, LineKind::UndergroundConductor), std::nullopt);
  write(ids.inventory(kINVTR), drawn(kLine44kV, LineKind::UndergroundFitting), std::nullopt);
  write(ids.brafo_nowhere(), drawn(kLine44kV, LineKind::UndergroundConductor), std::nullopt);
  write(ids.inventory(kINVA), drawn(kLine34kV, LineKind::UndergroundConductor), std::nullopt);
  write(ids.inventory(kINVA), drawn(kLine44kV, LineKind::AerialConductor), std::nullopt);
  for (const std::int64_t line : {kLine44kV, kLineWithoutVoltage, kLineListedTwice}) {
    // "N4L93" takes its line's level, whatever the level digit of its code.
    LineRow level_of_line{{Cell(kLineLevelConductor), kNotStr}, true, Cell::integer(line)};
    write(ids.inventory(kINVA), level_of_line, std::nullopt);
  }
  {
    LineRow text_iul = drawn(kLineWithTextIul, LineKind::AerialConductor);
    text_iul.iul = Cell("000" + std::to_string(kLineWithTextIul));
    write(ids.inventory(kINVA), text_iul, std::nullopt);
  }
  write(ids.inventory(kINVA), drawn(kLineListedTwice, LineKind::AerialConductor), std::nullopt);
  sheet.column(kNumeroConductores).back() = Cell();
  write(ids.inventory(kINVA), drawn(kLineListedTwice, LineKind::AerialFitting), std::nullopt);
  sheet.column(kCantidad).back() = Cell("dos");
  {
    LineRow unlisted = drawn(kLineListedTwice, LineKind::AerialFitting);
    unlisted.unit = {Cell(kUnlistedLineUnit), kNotStr};
    write(ids.inventory(kINVTR), unlisted, std::nullopt);
  }
  write_random_rows(sheet, rng, plan.random_rows(kLineUnits), row);
  return sheet.build();
}

}  // namespace brae::sample
