// Counts of units by kind; see unit_counts.hpp.
#include "valuation/unit_counts.hpp"

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

Table units_by_kind(const Table& df, const Mask& units, const std::vector<std::string>& keys,
                    std::string_view kind_column, const KindCounts& kinds) {
  PivotSettings settings;
  settings.index = keys;
  settings.values = kUnidadConstructiva;
  settings.aggregate = Aggregate::Count;
  settings.spread = std::string(kind_column);
  settings.fill = Cell(0);
  const Table counts = pivot(df.filter_columns(units, settings.columns_read()), settings);
  std::vector<std::string> kept = keys;
  for (const auto& [kind, column] : kinds) {
    if (counts.has(kind)) kept.push_back(kind);
  }
  // A pivot of no rows (every counted unit had an empty key) may come without
  // its columns.
  Table per_group = pivot_columns(counts, kept);
  per_group.rename(kinds);
  return per_group;
}

void zero_missing_counts(Table& df, const KindCounts& kinds) {
  for (const auto& [kind, column] : kinds) {
    if (!df.has(column)) df.set(column, Cell(0));
    df.set_where(is_empty(df[column]), column, Cell(0));
  }
}

}  // namespace brae::valuation
