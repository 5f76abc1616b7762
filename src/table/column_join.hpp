// A left join that adds columns to a large sheet without copying it.
//
// Rules join small tables of counts and flags, each unique on its keys, onto
// every row of a sheet. Joining the whole sheet would hold it twice; joining
// only its key columns and appending the right side's columns gives the same
// rows, columns and cells, with the sheet held once.
#pragma once

#include <string>
#include <vector>

#include "table/table.hpp"

namespace brae {

//! As `df = left_join(df, right, keys)`, in place: the right table's non-key
//! columns appended in their order, labels 0..n-1. When `right` repeats a key
//! that the sheet holds, or shares a non-key column name with it, the general
//! join is used, so the result is always the general join's.
void join_columns(Table& df, const Table& right, const std::vector<std::string>& keys,
                  const JoinOptions& options = {});

}  // namespace brae
