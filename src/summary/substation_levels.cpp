// The substation sheet in the summary.
//
// Its levels tell over which levels the control-centre values are spread: the
// distinct levels 4, 3 and 2 present on any row (a level 5 counts as 4, an
// empty level as 0; other levels are left out), highest first.
//
// A bay or cell attached to a three-winding transformer ("NT" 10) is filed
// under the transformer's first low-voltage level ("Nivel baja 1") when the
// unit sits at the transformer's high-voltage level ("NT_UC" equals "Nivel
// alta"), and under its own unit level "NT_UC" otherwise (a unit at one of the
// low-voltage levels among them). An empty "NT_UC" leaves the unit without a
// level, so it reaches no summary table.
#include <algorithm>
#include <functional>

#include "reference/names.hpp"
#include "summary/steps.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

constexpr std::int64_t kHighestSpreadLevel = 4;
constexpr std::int64_t kLowestSpreadLevel = 2;
//! Level 5 units are spread as level 4.
constexpr std::int64_t kFoldedLevel = 5;

// A level read as a whole number: a fraction loses its fractional part, a text
// of digits gives its number, an empty level counts as 0.
std::int64_t level_at(const Table& sheet, const Column& levels, std::size_t row) {
  const Cell& cell = levels[row];
  if (cell.empty()) return 0;
  if (auto whole = whole_number_of(cell)) return *whole;
  ErrorPlace place = ErrorPlace().sheet(sheet.name()).column(kNT).row(sheet, row);
  if (sheet.has(kIUAAjustado)) place.asset(sheet[kIUAAjustado][row]);
  throw place.value(cell).error("no es un nivel de tensión entero");
}

}  // namespace

SubstationLevels substation_levels(const Table& sheet) {
  const Column& levels = sheet[kNT];
  std::vector<std::int64_t> taken;
  for (std::size_t row = 0; row < levels.size(); ++row) {
    std::int64_t level = level_at(sheet, levels, row);
    if (level == kFoldedLevel) level = kHighestSpreadLevel;
    if (level < kLowestSpreadLevel || level > kHighestSpreadLevel) continue;
    if (std::find(taken.begin(), taken.end(), level) == taken.end()) taken.push_back(level);
  }
  std::sort(taken.begin(), taken.end(), std::greater<>());
  SubstationLevels result;
  result.nt_len = taken.size();
  result.nt_values = std::move(taken);
  return result;
}

Table reassign_transformer_units(Table sheet) {
  const Mask attached = eq(sheet[kNT], Cell::integer(kThreeWindingLevel));
  if (!attached.any()) return sheet;

  sheet.require({kNT_UC, kNivelAlta, kNivelBaja1, kNivelBaja2});
  Table units = sheet.filter(attached);
  // Tested once, before "NT" changes. A unit at one of the low levels keeps its
  // own level, as does any unit not at the high level, so the low test never
  // changes the outcome: the high test alone decides.
  const Mask at_high_level = eq(units[kNT_UC], units[kNivelAlta]);
  const Column unit_level = units[kNT_UC];
  const Column first_low_level = units[kNivelBaja1];
  units.set_where(!at_high_level, kNT, unit_level);
  units.set_where(at_high_level, kNT, first_low_level);

  return stack(sheet.filter(!attached), units);
}

}  // namespace brae::summary
