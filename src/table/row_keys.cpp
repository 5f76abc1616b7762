// Row keys and the key table (see row_keys.hpp).
#include "table/row_keys.hpp"

#include <algorithm>
#include <bit>

#include "table/parallel.hpp"
#include "table/table.hpp"

namespace brae::detail {

namespace {

constexpr std::uint64_t kCombine = 0x9e3779b97f4a7c15ULL;
constexpr std::size_t kMinimumSlots = 16;

// The running seed is shifted before the next hash is mixed in, so the order of the columns
// affects the result.
std::uint64_t combine(std::uint64_t seed, std::uint64_t h) noexcept {
  seed ^= h + kCombine + (seed << 6) + (seed >> 2);
  return seed;
}

}  // namespace

RowKeys::RowKeys(std::vector<const Column*> columns, std::size_t rows)
    : columns_(std::move(columns)), hashes_(rows, 0) {
  // Slices write disjoint rows of the pre-sized `hashes_`, so threads need no lock. Below 262,144
  // rows, twice the grain, everything runs on the calling thread.
  parallel_for(rows, kParallelGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Column& column = *columns_[k];
      for (std::size_t r = begin; r < end; ++r) {
        // The first column's hash is taken unchanged, so a one-column key hashes exactly as its
        // cell does.
        hashes_[r] = k == 0 ? hash_value(column[r]) : combine(hashes_[r], hash_value(column[r]));
      }
    }
  });
}

KeyTable::KeyTable(const RowKeys& keys, std::size_t expected) : keys_(keys) {
  // Masking needs a power of two: 100 expected keys ask for 200 slots and get 256, while 5 get the
  // minimum of 16.
  std::size_t slots = std::bit_ceil(std::max(kMinimumSlots, expected * 2));
  slots_.assign(slots, Slot{});
  mask_ = slots - 1;
}

// Compares no keys, so the caller must know that the key is not yet in the table and that a slot
// is free.
void KeyTable::place(std::uint64_t hash, Slot slot) noexcept {
  std::uint64_t pos = hash & mask_;
  while (slots_[pos].group != 0)
    pos = (pos + 1) & mask_;
  slots_[pos] = slot;
}

// Rebuilds the slots from the stored group hashes, without reading any key cell. Group numbers
// don't change.
void KeyTable::grow() {
  slots_.assign(slots_.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  for (std::size_t g = 0; g < group_hash_.size(); ++g) {
    place(group_hash_[g], Slot{static_cast<std::uint32_t>(g + 1), tag_of(group_hash_[g])});
  }
}

std::uint32_t KeyTable::insert(std::size_t row) {
  // Growth has to precede the probe, because `pos` would be meaningless in a resized table. It
  // also keeps free slots available, which ends the loops here and in find. With 16 slots, the
  // table doubles before a ninth group.
  if ((first_row_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint64_t h = keys_.hash(row);
  const std::uint32_t tag = tag_of(h);
  std::uint64_t pos = h & mask_;
  for (; slots_[pos].group != 0; pos = (pos + 1) & mask_) {
    const Slot& slot = slots_[pos];
    if (slot.tag == tag && keys_.same(first_row_[slot.group - 1], keys_, row)) {
      return slot.group - 1;
    }
  }
  // The loop stopped at a free slot, which the new group takes. `first_row_` and `group_hash_`
  // must grow together, since both are indexed by group.
  auto g = static_cast<std::uint32_t>(first_row_.size());
  first_row_.push_back(static_cast<std::uint32_t>(row));
  group_hash_.push_back(h);
  slots_[pos] = Slot{g + 1, tag};
  return g;
}

std::vector<const Column*> key_columns(const Table& table, const std::vector<std::string>& names) {
  std::vector<const Column*> columns;
  columns.reserve(names.size());
  for (const std::string& name : names)
    columns.push_back(&table[name]);
  return columns;
}

}  // namespace brae::detail
