// Control houses: bay and cell counts, substation identifiers, level, order,
// general-area flag, area and value.
//
// Invariant on leaving control_houses(): the rows are the rows it was given,
// none repeated or lost (every join is against a table unique on its keys), in
// the order other units first, then control houses.
#include "valuation/control_houses.hpp"

#include <string>
#include <vector>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/column_join.hpp"
#include "table/error.hpp"
#include "valuation/listas_sheets.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/unit_counts.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// The general area asks for this level or more, but for exactly level 3 below it, so a house at
// level 2 or 1 gets none.
constexpr long long kHighVoltageLevel = 4;
constexpr long long kMediumVoltageLevel = 3;
constexpr const char* kSubstationLevel = "NT de la subestación";
constexpr const char* kEarliestYear = "Año más antiguo";

const std::vector<std::string> kCountKeys = {kTipoInventario, kIUS, kAnoEntrada};
// Kinds of "TipoBahiaCelda" and the count column each gives.
const KindCounts kBayAndCellCounts = {
    {kBahia, kNumBahias},
    {kCelda, kNumCeldas},
};

Mask control_house_rows(const Table& df) {
  return eq(df[kTipoUC], Cell(kCasaControl));
}

}  // namespace

Table count_bays_and_cells(Table df) {
  const Mask counted = not_empty(df[kTipoBahiaCeldaMC]) &
                       eq(df[kActivoReconocidoVerificador], Cell(1)) &
                       isin(df[kTipoInversion], {Cell(kInversionII), Cell(kInversionIV)});
  if (counted.any()) {
    Table per_group = units_by_kind(df, counted, kCountKeys, kTipoBahiaCelda, kBayAndCellCounts);
    // A kind that no counted unit has still takes its place, bays before cells.
    std::vector<std::string> ordered = kCountKeys;
    for (const auto& [kind, column] : kBayAndCellCounts) {
      if (!per_group.has(column)) per_group.set(column, Cell(0));
      ordered.push_back(column);
    }
    join_columns(df, per_group.select(ordered), kCountKeys,
                 {.name = "el recuento de bahías y celdas"});
  }
  zero_missing_counts(df, kBayAndCellCounts);
  df.relabel();
  return df;
}

// Builds the whole new column before replacing the old one, so an identifier that cannot be
// converted throws with the table still unchanged.
void four_digit_sheet_IUS(Table& df) {
  const Column& ius = df[kIUS];
  Column four_digit_form(ius.size());
  for (std::size_t row = 0; row < ius.size(); ++row) {
    if (ius[row].empty()) continue;
    four_digit_form[row] = four_digit_identifier(ius[row]);
    // An empty result from a non-empty identifier means it could not be read as a number.
    if (!four_digit_form[row].empty()) continue;
    ErrorPlace place = ErrorPlace().sheet(kHojaUCSE).column(kIUS);
    if (df.has(kIUAAjustado)) place.asset(df.at(row, kIUAAjustado));
    throw place.value(ius[row]).error("no es un identificador de subestación (un número)");
  }
  df.set(kIUS, std::move(four_digit_form));
}

Table place_control_houses(Table df) {
  const Mask houses = control_house_rows(df);
  const Column& ius = df[kIUS];
  for (std::size_t row = 0; row < df.rows(); ++row) {
    if (!houses[row] || !ius[row].empty()) continue;
    ErrorPlace place = ErrorPlace().sheet(kHojaUCSE).column(kIUS);
    if (df.has(kIUAAjustado)) place.asset(df.at(row, kIUAAjustado));
    throw place.error("falta el \"IUS\" de la casa de control (unidad \"" +
                      plain_text(df.at(row, kUnidadConstructiva)) + "\")");
  }

  const Mask levelled = not_empty(df[kNT]) & ne(df[kNT], Cell(kThreeWindingLevel));
  PivotSettings settings;
  settings.index = {kTipoInventario, kIUS};
  settings.values = kNT;
  settings.aggregate = Aggregate::Max;
  settings.row_names = kIUAAjustado;
  Table levels =
      pivot_columns(pivot(df.filter_columns(levelled, settings.columns_read()), settings),
                    {kTipoInventario, kIUS, kNT});
  levels.rename({{kNT, kSubstationLevel}});
  // Only the houses take the level: only they are joined.
  const Table per_house =
      left_join(df.filter_columns(houses, {kTipoInventario, kIUS}), levels, {kTipoInventario, kIUS},
                {.name = "el nivel de la subestación"});

  df.set_at(rows_where(houses), kNT, per_house[kSubstationLevel]);
  move_rows_to_end(df, houses);
  df.relabel();
  return df;
}

Table flag_general_area(Table df, const Workbook& listas, std::string_view inventory_file) {
  const Table& listed = listas_sheet(listas, kListasControlHouses);
  // The earliest year is a minimum over numbers: a year given as text cannot
  // take part in it.
  refuse_listas_texts(listas, kListasControlHouses, listed, kAnoEntrada,
                      "no es un año (un número)");
  Table listed_houses(kListasControlHouses);
  listed_houses.set(kIUS, listas_four_digit_IUS(listas, kListasControlHouses, listed));
  listed_houses.set(kAnoEntrada, listed[kAnoEntrada]);
  // The sheet's houses keep their asset, which names a year given as text (the
  // Listas sheet's years are numbers).
  std::vector<std::string> house_columns = {kIUS, kAnoEntrada};
  if (df.has(kIUAAjustado)) house_columns.push_back(kIUAAjustado);
  const Table sheet_houses = df.filter(control_house_rows(df)).select(house_columns);
  Table houses = deduplicate(stack(listed_houses, sheet_houses), {kIUS, kAnoEntrada}, Keep::First);
  houses.set_name(kHojaUCSE);

  PivotSettings settings;
  settings.index = {kIUS};
  settings.values = kAnoEntrada;
  settings.aggregate = Aggregate::Min;
  settings.row_names = kIUAAjustado;
  Table earliest = pivot_columns(pivot(houses, settings), {kIUS, kAnoEntrada});
  earliest.rename({{kAnoEntrada, kEarliestYear}});
  Table flags =
      left_join(houses, earliest, {kIUS}, {.name = "el año más antiguo de las casas de control"});
  flags.set(kTieneAG, as_number(eq(flags[kAnoEntrada], flags[kEarliestYear])));
  flags = flags.select({kIUS, kAnoEntrada, kTieneAG});

  // Only the houses take the flag, the other units 0: only the houses are
  // joined, each to its one row of the flags (unique on their keys).
  const Mask house_rows = control_house_rows(df);
  const Table per_house =
      left_join(df.filter_columns(house_rows, {kIUS, kAnoEntrada}), flags, {kIUS, kAnoEntrada},
                listas_join("el cruce con las casas de control", listas, inventory_file));
  df.set(kTieneAG, Cell(0));
  df.set_at(rows_where(house_rows), kTieneAG, per_house[kTieneAG]);
  df.relabel();
  return df;
}

// The houses are valued apart from the other units, which keep their area and
// value: a table of their rows and of the columns the value reads.
void value_control_houses(Table& df) {
  using reference::parametro;
  const Mask house_rows = control_house_rows(df);
  std::vector<std::string> columns = columns_read(kValueWithUse);
  columns.insert(columns.end(),
                 {kNT, kTieneAG, kNumBahias, kNumCeldas, kAreaReconocida, kValorReconocido});
  Table houses = df.filter_columns(house_rows, columns);
  const Column& level = houses[kNT];
  const Column& general_area = houses[kTieneAG];
  const Column area =
      parametro("AG4") * as_number(ge(level, Cell(kHighVoltageLevel))) * general_area +
      parametro("AG3") * as_number(eq(level, Cell(kMediumVoltageLevel))) * general_area +
      parametro("ABh") * houses[kNumBahias] + parametro("ACe") * houses[kNumCeldas];
  houses.set(kAreaReconocida, area);
  houses.set(kValorReconocido, recognised_value(houses, kValueWithUse) * houses[kAreaReconocida]);
  const std::vector<std::size_t> rows = rows_where(house_rows);
  df.set_at(rows, kAreaReconocida, houses[kAreaReconocida]);
  df.set_at(rows, kValorReconocido, houses[kValorReconocido]);
}

// Identifiers take their four-digit form before the flag step, which matches them against listed
// ones in that form, and valuation comes last because it uses what each earlier step leaves.
Table control_houses(Table df, const Workbook& listas, std::string_view inventory_file) {
  df = count_bays_and_cells(std::move(df));
  four_digit_sheet_IUS(df);
  df = place_control_houses(std::move(df));
  df = flag_general_area(std::move(df), listas, inventory_file);
  value_control_houses(df);
  return df;
}

}  // namespace brae::valuation
