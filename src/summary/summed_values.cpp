// Which rows of a sheet the summary sums, and what their values must be.
//
// A reviewed workbook is module 1's file after a person went through it, so it
// may carry notes where a number stood. Only a value that is summed into a
// table must be a number: a row of another inventory type, of a level outside
// 1 to 4, or without category or year reaches no table, and its cells are left
// alone. Module 1 writes an infinite value as the text "inf" or "-inf"; those
// two texts in a number column are read back as the values they stand for, so
// that every file module 1 writes can be summarised.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "summary/steps.hpp"
#include "table/error_place.hpp"
#include "table/whole_number.hpp"

namespace brae::summary {

using namespace reference::names;

Column table_slots(const Table& rows) {
  const Column& types = rows[kTipoInventario];
  const Column& levels = rows[kNT];
  const std::array<Cell, kInventoryTypes.size()> type_cells = {
      Cell(kInventoryTypes[0]), Cell(kInventoryTypes[1]), Cell(kInventoryTypes[2])};
  Column slots(rows.rows());
  for (std::size_t row = 0; row < rows.rows(); ++row) {
    const auto level = whole_value(levels[row]);
    if (!level || *level < kSummaryLevels.front() || *level > kSummaryLevels.back()) continue;
    for (std::size_t type = 0; type < type_cells.size(); ++type) {
      if (!equal(types[row], type_cells[type])) continue;
      slots[row] = Cell::integer(static_cast<std::int64_t>(type * kSummaryLevels.size()) +
                                 (*level - kSummaryLevels.front()));
      break;
    }
  }
  return slots;
}

bool is_summed_type(const Cell& type) {
  return std::any_of(kInventoryTypes.begin(), kInventoryTypes.end(),
                     [&](const char* summed) { return equal(type, Cell(summed)); });
}

std::vector<RowFate> row_fates(const Table& rows) {
  const Column slots = table_slots(rows);
  const Column& types = rows[kTipoInventario];
  const Column* categories = rows.has(kCategoria) ? &rows[kCategoria] : nullptr;
  const Column* years = rows.has(kAnoEntrada) ? &rows[kAnoEntrada] : nullptr;
  std::vector<RowFate> fates(rows.rows(), RowFate::summed);
  for (std::size_t row = 0; row < fates.size(); ++row) {
    if (slots[row].empty()) {
      fates[row] = is_summed_type(types[row]) ? RowFate::level : RowFate::other_type;
    } else if (!categories || (*categories)[row].empty()) {
      fates[row] = RowFate::no_category;
    } else if (!years || (*years)[row].empty()) {
      fates[row] = RowFate::no_year;
    }
  }
  return fates;
}

Mask summed_of(const std::vector<RowFate>& fates) {
  Mask summed(fates.size(), 0);
  for (std::size_t row = 0; row < fates.size(); ++row)
    summed[row] = fates[row] == RowFate::summed;
  return summed;
}

Mask summed_rows(const Table& rows) {
  if (!rows.has(kCategoria) || !rows.has(kAnoEntrada)) return Mask(rows.rows(), 0);
  return summed_of(row_fates(rows));
}

void refuse_texts(const Table& rows, const Mask& summed, std::string_view column) {
  const Column& values = rows[column];
  for (std::size_t row = 0; row < values.size(); ++row) {
    if (!summed[row] || !values[row].is_text()) continue;
    ErrorPlace place = ErrorPlace().sheet(rows.name()).column(column).row(rows, row);
    if (rows.has(kIUAAjustado)) place.asset(rows[kIUAAjustado][row]);
    throw place.value(values[row]).error("no es un número, y el resumen lo suma");
  }
}

void read_back_infinite_values(Table& rows) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const reference::ExpectedColumn& expected : reference::reviewed_schema().columns) {
    if (expected.kind != reference::ColumnKind::Number || !rows.has(expected.column)) continue;
    for (Cell& cell : rows.cells(expected.column)) {
      if (!cell.is_text()) continue;
      if (cell.as_text() == "inf") cell = Cell(kInfinity);
      if (cell.is_text() && cell.as_text() == "-inf") cell = Cell(-kInfinity);
    }
  }
}

}  // namespace brae::summary
