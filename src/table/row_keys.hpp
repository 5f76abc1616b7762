// Keys made of several columns, and a hash table of distinct keys.
//
// Joins hash each row's key once (RowKeys), then put the distinct keys of the
// right table in an open-addressing table (KeyTable) that stores, per distinct
// key, its hash and one representative row; equality of two keys is that of
// Cell (empty equals empty, 2 equals 2.0, "5" is not 5).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace brae::detail {

//! The key of every row of some columns, hashed once. It holds the columns by
//! pointer, not a copy: they must remain live and unchanged while this RowKeys
//! is in use (a join builds it from its argument tables and drops it before it
//! returns).
class RowKeys {
 public:
  explicit RowKeys(std::vector<const Column*> columns, std::size_t rows);

  std::size_t rows() const noexcept { return hashes_.size(); }
  std::uint64_t hash(std::size_t row) const noexcept { return hashes_[row]; }
  //! Whether row `i` of this key equals row `j` of `other` (same key columns).
  bool same(std::size_t i, const RowKeys& other, std::size_t j) const noexcept {
    if (columns_.size() == 1) return (*columns_[0])[i] == (*other.columns_[0])[j];
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      if (!((*columns_[k])[i] == (*other.columns_[k])[j])) return false;
    }
    return true;
  }

 private:
  std::vector<const Column*> columns_;
  std::vector<std::uint64_t> hashes_;
};

//! Distinct keys of one RowKeys, each with a group number in order of first
//! insertion and the row that brought it in. It refers to the RowKeys it was
//! built on, which (and whose columns) must remain live while this KeyTable is
//! in use.
class KeyTable {
 public:
  static constexpr std::uint32_t kAbsent = static_cast<std::uint32_t>(-1);

  //! `expected` distinct keys are room for without growing (it grows as needed).
  KeyTable(const RowKeys& keys, std::size_t expected);

  //! The group of `row`'s key, creating it when new.
  std::uint32_t insert(std::size_t row);
  //! The group whose key equals row `row` of `probe`, or kAbsent.
  std::uint32_t find(const RowKeys& probe, std::size_t row) const noexcept {
    const std::uint64_t h = probe.hash(row);
    const std::uint32_t tag = tag_of(h);
    for (std::uint64_t pos = h & mask_;; pos = (pos + 1) & mask_) {
      const Slot& slot = slots_[pos];
      if (slot.group == 0) return kAbsent;
      if (slot.tag == tag && keys_.same(first_row_[slot.group - 1], probe, row)) {
        return slot.group - 1;
      }
    }
  }
  //! Hints the processor to fetch the slot where a probe for `hash` starts.
  void prefetch(std::uint64_t hash) const noexcept { __builtin_prefetch(&slots_[hash & mask_]); }

  std::size_t groups() const noexcept { return first_row_.size(); }
  //! The row that brought group `g` in.
  std::size_t first_row(std::uint32_t g) const noexcept { return first_row_[g]; }

 private:
  // One slot: the group + 1 (0 for a free slot) and the high half of its hash,
  // which settles most unequal probes without touching the key cells.
  struct Slot {
    std::uint32_t group = 0;
    std::uint32_t tag = 0;
  };
  static std::uint32_t tag_of(std::uint64_t hash) noexcept {
    return static_cast<std::uint32_t>(hash >> 32);
  }
  void grow();
  void place(std::uint64_t hash, Slot slot) noexcept;

  const RowKeys& keys_;
  std::vector<Slot> slots_;
  std::vector<std::uint64_t> group_hash_;
  std::vector<std::uint32_t> first_row_;
  std::uint64_t mask_ = 0;
};

//! Columns of a table by name, for keys (an Error names a missing one).
std::vector<const Column*> key_columns(const Table& table, const std::vector<std::string>& names);

}  // namespace brae::detail
