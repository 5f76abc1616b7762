// The BRAFO residual value, and the base year of a run.
//
// Each UC rule first values every row by its sheet's formula; get_BRAFO_val then
// replaces the value of the BRAFO rows by
//   CR × PU × ("Fracción costo" / 100) × (1 − "RPP") × CRAcal × (1 − age / years)
// where CR and PU (replacement cost and use fraction) depend on the sheet, age
// runs from "Año entrada operación BRAFO" to "Año salida operación", and years
// is the category's useful life less the years that old assets lose. Empty
// operands give an empty value; a negative value is floored at 0.
//
// Invariants: INVA and INVTR rows keep their value; the rows come back grouped,
// INVA/INVTR first, then BRAFO, each in input order; "ValorReconocido" is last.
// The working columns "ARcal", "CRAcal", "VUcal" appear only when the sheet has
// BRAFO rows. The input table is not changed.
#include "valuation/residual_value.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/unit_level.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// Assets that entered operation in this year or earlier lose the AR years of
// their useful life and take the CRA factor; later ones take neither.
constexpr std::int64_t kLastOldAssetYear = 2007;
constexpr std::int64_t kARKeyOld = 2007;
constexpr std::int64_t kARKeyNew = 2008;
constexpr std::int64_t kBaseYearWith2018 = 2018;

bool is_distribution(std::string_view sheet) {
  return sheet == kHojaTrafosN1 || sheet == kHojaRedesN1;
}

// The rows of the BRAFO table were cross-referenced and joined: errors name
// them by asset.
ErrorPlace brafo_row(std::string_view sheet, const Table& brafo, std::size_t row) {
  return ErrorPlace().sheet(sheet).asset(brafo.at(row, kIUAAjustado));
}

// The whole part of a key cell ("Categoria", "NT_UC"); an Error when it does
// not read as a finite number (within 64 bits).
std::int64_t whole_key(const Cell& cell, std::string_view column, std::string_view sheet,
                       const Table& brafo, std::size_t row) {
  if (const auto whole = whole_part(numeric(cell))) return *whole;
  throw brafo_row(sheet, brafo, row).column(column).value(cell).error("no es un número");
}

// Sets "CRAcal" and "VUcal" from the category and level of each BRAFO row. A
// category or level outside the tables ends the run, naming the row.
void set_category_factors(Table& brafo, std::string_view sheet) {
  const Column& categoria = brafo[kCategoria];
  const Column& level = brafo[kNT_UC];
  Column cra(brafo.rows());
  Column vu(brafo.rows());
  std::map<std::pair<std::int64_t, std::int64_t>, std::pair<Cell, Cell>> seen;
  for (std::size_t row = 0; row < brafo.rows(); ++row) {
    const std::int64_t category = whole_key(categoria[row], kCategoria, sheet, brafo, row);
    const std::int64_t nt = whole_key(level[row], kNT_UC, sheet, brafo, row);
    auto found = seen.find({category, nt});
    if (found == seen.end()) {
      const std::string key = std::to_string(category);
      try {
        found = seen.emplace(std::pair{category, nt},
                             std::pair{reference::CRA(key, nt), reference::VU(key)})
                    .first;
      } catch (const Error& error) {
        // The level and category come from the UC code: name it.
        const Cell& code = brafo.at(row, kUnidadConstructiva);
        throw Error(brafo_row(sheet, brafo, row).where() + ", unidad constructiva \"" +
                    plain_text(code) + "\": " + error.what());
      }
    }
    cra[row] = found->second.first;
    vu[row] = found->second.second;
  }
  brafo.set(kCRAcal, std::move(cra));
  brafo.set(kVUcal, std::move(vu));
}

// The life columns of the BRAFO rows: the years old assets lose ("ARcal"), an
// empty category or level read as 0, the category-and-level factor ("CRAcal",
// 1 for assets after 2007) and the useful life ("VUcal").
void set_life_columns(Table& brafo, std::string_view sheet) {
  const Column& entry = brafo[kAnoEntradaBRAFO];
  const Mask old_asset = le(entry, Cell(kLastOldAssetYear));
  const Mask new_asset = gt(entry, Cell(kLastOldAssetYear));
  brafo.set(kARcal, Cell(0));
  brafo.set_where(old_asset, kARcal, reference::AR(kARKeyOld));
  brafo.set_where(new_asset, kARcal, reference::AR(kARKeyNew));

  brafo.require({kCategoria, kNT_UC});
  brafo.set_where(is_empty(brafo[kCategoria]), kCategoria, Cell(0));
  brafo.set_where(is_empty(brafo[kNT_UC]), kNT_UC, Cell(0));
  Column levels = brafo[kNT_UC];
  for (Cell& level : levels)
    level = fold_level(level, LevelFold::FiveAsFour);
  brafo.set(kNT_UC, std::move(levels));

  set_category_factors(brafo, sheet);
  brafo.set_where(new_asset, kCRAcal, Cell(1));
}

Column read_numbers(const Table& table, std::string_view column) {
  table.require_numbers(column);
  return table[column];
}

// The replacement cost (CR) of each BRAFO row, by sheet.
Column replacement_cost(const Table& brafo, std::string_view sheet, std::int64_t base_year) {
  if (sheet == kHojaTransformadores || sheet == kHojaCompensaciones) {
    return read_numbers(brafo, kCostoInstalacion);
  }
  if (sheet == kHojaUCSE || sheet == kHojaCC) {
    const Column valor = read_numbers(brafo, kValorInstalado);
    const Column by_area = read_numbers(brafo, kAreaReconocida) * valor;
    Column cost = valor;
    const Mask area_unit = eq(brafo[kUnidadConstructiva], Cell(kN0P13));
    for (std::size_t i = 0; i < cost.size(); ++i) {
      if (area_unit[i]) cost[i] = by_area[i];
    }
    return cost;
  }
  if (sheet == kHojaLineas) {
    const Column per_unit = read_numbers(brafo, kFactor44) * read_numbers(brafo, kValorInstalado) *
                            read_numbers(brafo, kCantidad);
    const Column conductors = per_unit * (read_numbers(brafo, kNumeroConductores) /
                                          reference::parametro("factor_conductores"));
    const Mask conductor = eq(brafo[kEsConductor], Cell(1));
    const Column reported = read_numbers(brafo, kCR);
    // The operator's reported cost holds for assets of the base inventory's years.
    const Mask reported_applies = le(brafo[kAnoEntradaBRAFO], Cell(base_year));
    Column cost(brafo.rows());
    for (std::size_t i = 0; i < cost.size(); ++i) {
      cost[i] = reported_applies[i] ? reported[i] : conductor[i] ? conductors[i] : per_unit[i];
    }
    return cost;
  }
  if (sheet == kHojaEqLinea) {
    return read_numbers(brafo, kValorInstalado) * read_numbers(brafo, kCantidad);
  }
  if (sheet == kHojaEquiposSE || sheet == kHojaTrafosN1)
    return read_numbers(brafo, kValorInstalado);
  if (sheet == kHojaRedesN1) {
    return read_numbers(brafo, kValorInstalado) * read_numbers(brafo, kCantidadBRAFO);
  }
  throw Error("la hoja \"" + std::string(sheet) + "\" no es una hoja UC del inventario");
}

// The use fraction (PU): the sheets with a use percentage apply it.
Column use_fraction(const Table& brafo, std::string_view sheet) {
  if (sheet == kHojaTransformadores || sheet == kHojaCompensaciones || sheet == kHojaUCSE) {
    return read_numbers(brafo, kPorcentajeUso) / Cell(kPercent);
  }
  return constant(brafo.rows(), Cell(1));
}

// "ValorReconocido" of the BRAFO rows: the replacement cost and use fraction of
// the sheet times the cost fraction, 1 − "RPP", "CRAcal" and the share of the
// useful life left when the asset left operation; a negative value becomes 0.
void set_residual_value(Table& brafo, std::string_view sheet, std::int64_t base_year) {
  const Column age = read_numbers(brafo, kAnoSalida) - read_numbers(brafo, kAnoEntradaBRAFO);
  const Column years = brafo[kVUcal] - brafo[kARcal];
  // The distribution sheets are valued at their whole cost.
  const Column fraccion = is_distribution(sheet) ? constant(brafo.rows(), Cell(kPercent))
                                                 : read_numbers(brafo, kFraccionCosto);
  Column value = replacement_cost(brafo, sheet, base_year) * use_fraction(brafo, sheet) *
                 (fraccion / Cell(kPercent)) * (Cell(1) - read_numbers(brafo, kRPP)) *
                 read_numbers(brafo, kCRAcal) * (Cell(1) - age / years);
  for (Cell& cell : value) {
    if (cell.is_number() && cell.as_double() < 0) cell = Cell(0);
  }
  brafo.set(kValorReconocido, std::move(value));
}

// In place: the sheet's INVA/INVTR rows, then its BRAFO rows as revalued in
// `brafo` (the same rows, in order, with the working columns appended),
// relabelled. The sheet's cells are moved rather than copied, one column at a
// time, so that a large sheet is not held twice.
void put_inventory_then_brafo(Table& df, const Mask& inventory_rows, const Mask& brafo_rows,
                              const Table& brafo) {
  std::vector<std::size_t> order = rows_where(inventory_rows);
  const std::size_t first_brafo = order.size();
  const std::vector<std::size_t> brafo_order = rows_where(brafo_rows);
  order.insert(order.end(), brafo_order.begin(), brafo_order.end());
  df.reorder(order);
  replace_last_rows(df, first_brafo, brafo);  // a working column: empty above
  df.relabel();
}

}  // namespace

bool check_2018_BRA0(const Workbook& main_df) {
  for (std::size_t i = 0; i < main_df.size(); ++i) {
    const Table& sheet = main_df.at(i);
    if (!sheet.has(kAnoEntrada)) continue;
    for (const Cell& year : sheet[kAnoEntrada]) {
      if (year.is_number() && year.as_double() == static_cast<double>(kBaseYearWith2018)) {
        return true;
      }
    }
  }
  return false;
}

std::int64_t base_year_of(const Workbook& bra0) {
  return check_2018_BRA0(bra0) ? kBaseYearWith2018 : kDefaultBaseYear;
}

Table get_BRAFO_val(const Table& df, std::string_view sheet, std::int64_t BRA0_base_year) {
  return get_BRAFO_val(Table(df), sheet, BRA0_base_year);
}

Table get_BRAFO_val(Table&& df, std::string_view sheet, std::int64_t BRA0_base_year) {
  const Mask brafo_rows = eq(df[kTipoInventario], Cell(kBRAFO));
  const Mask inventory_rows = isin(df[kTipoInventario], {Cell(kINVA), Cell(kINVTR)});
  if (!brafo_rows.any()) {
    if (inventory_rows.count() != df.rows()) df = df.filter(inventory_rows);
  } else {
    Table brafo = df.filter(brafo_rows);
    set_life_columns(brafo, sheet);
    set_residual_value(brafo, sheet, BRA0_base_year);
    put_inventory_then_brafo(df, inventory_rows, brafo_rows, brafo);
  }
  if (is_distribution(sheet)) df.drop(kFraccionCosto);
  df.require({kValorReconocido});
  df.move_to_end(kValorReconocido);
  return std::move(df);
}

}  // namespace brae::valuation
