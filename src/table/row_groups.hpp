// Grouping of rows by the values of key columns, for pivots, group sums and
// deduplication.
//
// Each key column is first coded on its own: whole values (whole numbers, and
// fractions that equal one, so 2 and 2.0 share a code) through a direct array
// when their range is small, else a hash map; texts and other fractions through
// a hash table of cells. The codes of several columns are then combined pairwise
// into group numbers. Groups are numbered in order of first appearance.
#pragma once

#include <cstdint>
#include <vector>

#include "table/column.hpp"

namespace brae::detail {

enum class EmptyKeys {
  Skip,   // a row with an empty key cell belongs to no group
  Match,  // empty is a value like any other: empty equals empty
};

struct RowGroups {
  static constexpr std::uint32_t kNoGroup = static_cast<std::uint32_t>(-1);
  //! Group of each row, or kNoGroup.
  std::vector<std::uint32_t> group;
  //! The first row of each group.
  std::vector<std::uint32_t> first_row;
  std::size_t size() const noexcept { return first_row.size(); }
};

RowGroups group_rows(const std::vector<const Column*>& keys, std::size_t rows, EmptyKeys empty);

//! Group numbers in ascending order of their keys (key_less, column by column).
std::vector<std::uint32_t> ascending_groups(const RowGroups& groups,
                                            const std::vector<const Column*>& keys,
                                            const std::vector<char>& wanted);

}  // namespace brae::detail
