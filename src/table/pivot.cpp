// Pivots by hashing: count, sum, max or min of a values column per combination
// of index columns, optionally spread into one column per distinct value of a
// spread column.
//
// Rows with an empty index or spread value take no part. Each row is given its
// index group and its spread group (row_groups.hpp); results are accumulated per
// (group, spread) cell, in a grid or, when that would be too sparse, a hash map. Empty results are
// dropped, so an index row or spread column none of whose results survive does not appear; the rest
// come in ascending key order, and absent combinations take the fill value.
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "table/error_place.hpp"
#include "table/row_groups.hpp"
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

namespace {

// Above this many (group, spread) cells per row of input, results are kept in a
// hash map instead of a dense grid.
constexpr std::size_t kDenseCellsPerRow = 4;
constexpr std::size_t kDenseCellsFloor = 1 << 16;
constexpr std::uint32_t kNoGroup = detail::RowGroups::kNoGroup;

struct Accumulator {
  Cell value;
  std::int64_t non_empty = 0;
  bool seen = false;
  //! Of a maximum or minimum: the row whose cell was taken first. Every cell
  //! taken since is of its kind, or the group would have been refused.
  std::size_t first_row = 0;

  //! False for a maximum or minimum over a number and a text.
  bool take(const Cell& c, Aggregate aggregate, std::size_t row) {
    if (!seen) {
      seen = true;
      if (aggregate == Aggregate::Sum) value = Cell(0);
    }
    if (c.empty()) return true;
    ++non_empty;
    switch (aggregate) {
      case Aggregate::Count:
        break;
      case Aggregate::Sum:
        if (value.is_float() && c.is_float()) {
          value = Cell(value.as_double() + c.as_double());
        } else {
          value = add(value, c);
        }
        break;
      case Aggregate::Max:
      case Aggregate::Min:
        if (value.empty()) {
          value = c;
          first_row = row;
          break;
        }
        if (value.is_text() != c.is_text()) return false;
        if (aggregate == Aggregate::Max ? less(value, c) : less(c, value)) value = c;
        break;
    }
    return true;
  }

  Cell result(Aggregate aggregate) const {
    if (aggregate == Aggregate::Count) return Cell::integer(non_empty);
    return value;
  }
};

// A group of numbers and texts has no maximum or minimum: the error names a
// text of it, by the row's asset or worksheet row.
[[noreturn]] void refuse_numbers_and_texts(const Table& table, const PivotSettings& settings,
                                           const Accumulator& group, std::size_t row) {
  const Column& values = table[settings.values];
  const std::size_t text_row = values[row].is_text() ? row : group.first_row;
  ErrorPlace place = ErrorPlace().sheet(table.name()).column(settings.values);
  if (settings.row_names && table.has(*settings.row_names)) {
    place.asset(table[*settings.row_names][text_row]);
  } else {
    place.row(table, text_row);
  }
  const char* of = settings.aggregate == Aggregate::Max ? "el máximo" : "el mínimo";
  throw place.value(values[text_row])
      .error("es un texto entre los números de su grupo, y no se puede tomar " + std::string(of) +
             " de números y textos juntos");
}

}  // namespace

Table pivot(const Table& table, const PivotSettings& settings) {
  table.require(settings.index);
  const Column& values = table[settings.values];
  if (settings.aggregate == Aggregate::Sum) table.require_numbers(settings.values);

  const std::size_t n = table.rows();
  const std::vector<const Column*> index_columns = detail::key_columns(table, settings.index);
  std::vector<const Column*> spread_columns;
  if (settings.spread) spread_columns.push_back(&table[*settings.spread]);
  const detail::RowGroups index_groups =
      detail::group_rows(index_columns, n, detail::EmptyKeys::Skip);
  const detail::RowGroups spread_groups =
      detail::group_rows(spread_columns, n, detail::EmptyKeys::Skip);
  const std::vector<std::uint32_t>& index_group = index_groups.group;
  const std::vector<std::uint32_t>& spread_group = spread_groups.group;
  const std::size_t groups = index_groups.size();
  const std::size_t spreads = std::max<std::size_t>(spread_groups.size(), 1);
  auto skipped = [&](std::size_t r) {
    return index_group[r] == kNoGroup || spread_group[r] == kNoGroup;
  };

  // Accumulate per (index group, spread group).
  std::vector<Accumulator> dense;
  std::unordered_map<std::uint64_t, Accumulator> sparse;
  bool use_dense = groups * spreads <= std::max(kDenseCellsFloor, n * kDenseCellsPerRow);
  if (use_dense) dense.resize(groups * spreads);
  auto cell_of = [&](std::size_t g, std::size_t s) -> Accumulator& {
    if (use_dense) return dense[g * spreads + s];
    return sparse[(static_cast<std::uint64_t>(g) << 32) | s];
  };
  for (std::size_t r = 0; r < n; ++r) {
    if (skipped(r)) continue;
    Accumulator& group = cell_of(index_group[r], spread_group[r]);
    if (!group.take(values[r], settings.aggregate, r))
      refuse_numbers_and_texts(table, settings, group, r);
  }

  // Results; empty ones dropped.
  std::vector<Cell> results(use_dense ? groups * spreads : 0);
  std::unordered_map<std::uint64_t, Cell> sparse_results;
  std::vector<char> group_present(groups, 0), spread_present(spreads, 0);
  auto keep = [&](std::size_t g, std::size_t s, Cell result) {
    if (result.empty()) return;
    group_present[g] = 1;
    spread_present[s] = 1;
    if (use_dense) {
      results[g * spreads + s] = std::move(result);
    } else {
      sparse_results[(static_cast<std::uint64_t>(g) << 32) | s] = std::move(result);
    }
  };
  if (use_dense) {
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t s = 0; s < spreads; ++s) {
        const Accumulator& a = dense[g * spreads + s];
        if (a.seen) keep(g, s, a.result(settings.aggregate));
      }
    }
  } else {
    for (const auto& [key, a] : sparse) {
      keep(key >> 32, key & 0xffffffffULL, a.result(settings.aggregate));
    }
  }
  auto result_at = [&](std::size_t g, std::size_t s) -> const Cell* {
    if (use_dense) {
      const Cell& c = results[g * spreads + s];
      return c.empty() ? nullptr : &c;
    }
    auto it = sparse_results.find((static_cast<std::uint64_t>(g) << 32) | s);
    return it == sparse_results.end() ? nullptr : &it->second;
  };

  std::vector<std::uint32_t> row_order =
      detail::ascending_groups(index_groups, index_columns, group_present);
  // Without a spread column there is one values column, even for no rows.
  std::vector<std::uint32_t> spread_order =
      settings.spread ? detail::ascending_groups(spread_groups, spread_columns, spread_present)
                      : std::vector<std::uint32_t>{0};

  std::vector<std::string> names;
  std::vector<Column> columns;
  for (std::size_t k = 0; k < settings.index.size(); ++k) {
    names.push_back(settings.index[k]);
    Column column;
    column.reserve(row_order.size());
    for (std::uint32_t g : row_order)
      column.push_back((*index_columns[k])[index_groups.first_row[g]]);
    columns.push_back(std::move(column));
  }
  const Cell fill = settings.fill.value_or(Cell());
  for (std::uint32_t s : spread_order) {
    names.push_back(settings.spread ? plain_text((*spread_columns[0])[spread_groups.first_row[s]])
                                    : settings.values);
    Column column;
    column.reserve(row_order.size());
    for (std::uint32_t g : row_order) {
      const Cell* result = result_at(g, s);
      column.push_back(result ? *result : fill);
    }
    columns.push_back(std::move(column));
  }

  std::vector<std::int64_t> labels(row_order.size());
  std::iota(labels.begin(), labels.end(), std::int64_t{0});
  return Table::from_columns(table.name(), std::move(names), std::move(columns), std::move(labels));
}

Table pivot_columns(const Table& pivoted, const std::vector<std::string>& columns) {
  if (pivoted.rows() == 0) return Table(pivoted.name(), columns);
  return pivoted.select(columns);
}

}  // namespace brae
