// Columns the inputs of a valuation must not carry, refused before any sheet
// is valued.
//
// A join adds its right table's columns to a sheet; where the sheet already has
// one of them, both copies take the join's suffixes and the plain column the
// later steps read is gone, so a figure would come out wrong without a word.
// Two inputs can bring such a clash: a UC sheet of the inventory that carries a
// column a join of its rule adds (the catalogue's, the line table's, the
// transformer list's, the counts and flag of the control houses and common
// modules), and a Listas "f4_UC_trafos" whose further columns, which travel
// with the transformer list to the bays and cells of transformers, include a
// column of the substation sheet. A column that a rule computes and the input
// already carries is no clash: it is overwritten in place.
#pragma once

#include "table/workbook.hpp"

namespace brae::valuation {

//! Fails with one Error that names the inventory's file, each UC sheet (with
//! rows to value) and each column it carries that a join adds, with the join
//! and the remedy, and the columns of the Listas "f4_UC_trafos" that the
//! substation sheet has. Sheets without rows to value are not joined, so they
//! are not looked at.
void refuse_columns_the_joins_add(const Workbook& dfs, const Workbook& listas);

//! What the check looks at in a sheet: its columns, and one of its rows to
//! value when it has any; enough to check an inventory whose sheets are still
//! coming without holding a copy of each.
Table columns_and_a_row_to_value(const Table& sheet);

}  // namespace brae::valuation
