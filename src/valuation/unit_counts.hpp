// Counts of substation units by kind, per group: the bays and cells that give
// control houses their area, and the units that common modules serve.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/table.hpp"

namespace brae::valuation {

//! Kinds of unit and the count column each gives, in the columns' order.
using KindCounts = std::vector<std::pair<std::string, std::string>>;

//! Per combination of `keys`, how many of the rows of `df` where `units` holds
//! are of each kind of `kind_column` (a pivot count): the keys, then the count
//! column of each kind that occurs, in the order of `kinds`; kinds that occur
//! nowhere have no column. Units with an empty key or kind are not counted.
Table units_by_kind(const Table& df, const Mask& units, const std::vector<std::string>& keys,
                    std::string_view kind_column, const KindCounts& kinds);

//! Appends the count columns `df` lacks, all 0, and sets empty counts to 0.
void zero_missing_counts(Table& df, const KindCounts& kinds);

}  // namespace brae::valuation
