// Row keys and the key table (see row_keys.hpp).
#include "table/row_keys.hpp"

#include <algorithm>
#include <bit>

#include "table/table.hpp"

namespace brae::detail {

namespace {

constexpr std::uint64_t kCombine = 0x9e3779b97f4a7c15ULL;
constexpr std::size_t kMinimumSlots = 16;

std::uint64_t combine(std::uint64_t seed, std::uint64_t h) noexcept {
  seed ^= h + kCombine + (seed << 6) + (seed >> 2);
  return seed;
}

}  // namespace

RowKeys::RowKeys(std::vector<const Column*> columns, std::size_t rows)
    : columns_(std::move(columns)), hashes_(rows, 0) {
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    const Column& column = *columns_[k];
    if (k == 0) {
      for (std::size_t r = 0; r < rows; ++r)
        hashes_[r] = hash_value(column[r]);
    } else {
      for (std::size_t r = 0; r < rows; ++r)
        hashes_[r] = combine(hashes_[r], hash_value(column[r]));
    }
  }
}

bool RowKeys::has_empty(std::size_t row) const noexcept {
  for (const Column* column : columns_) {
    if ((*column)[row].empty()) return true;
  }
  return false;
}

bool RowKeys::same(std::size_t i, const RowKeys& other, std::size_t j) const noexcept {
  if (hashes_[i] != other.hashes_[j]) return false;
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    if (!((*columns_[k])[i] == (*other.columns_[k])[j])) return false;
  }
  return true;
}

KeyTable::KeyTable(const RowKeys& keys, std::size_t expected) : keys_(keys) {
  std::size_t slots = std::bit_ceil(std::max(kMinimumSlots, expected * 2));
  slots_.assign(slots, 0);
  slot_hashes_.assign(slots, 0);
  mask_ = slots - 1;
}

void KeyTable::grow() {
  std::size_t slots = slots_.size() * 2;
  std::vector<std::uint32_t> previous_slots(slots, 0);
  std::vector<std::uint64_t> previous_hashes(slots, 0);
  previous_slots.swap(slots_);
  previous_hashes.swap(slot_hashes_);
  mask_ = slots - 1;
  for (std::size_t s = 0; s < previous_slots.size(); ++s) {
    if (previous_slots[s] == 0) continue;
    std::uint64_t pos = previous_hashes[s] & mask_;
    while (slots_[pos] != 0)
      pos = (pos + 1) & mask_;
    slots_[pos] = previous_slots[s];
    slot_hashes_[pos] = previous_hashes[s];
  }
}

std::uint32_t KeyTable::insert(std::size_t row) {
  if ((first_row_.size() + 1) * 2 > slots_.size()) grow();
  std::uint64_t h = keys_.hash(row);
  std::uint64_t pos = h & mask_;
  while (slots_[pos] != 0) {
    std::uint32_t g = slots_[pos] - 1;
    if (slot_hashes_[pos] == h && keys_.same(first_row_[g], keys_, row)) return g;
    pos = (pos + 1) & mask_;
  }
  auto g = static_cast<std::uint32_t>(first_row_.size());
  first_row_.push_back(static_cast<std::uint32_t>(row));
  slots_[pos] = g + 1;
  slot_hashes_[pos] = h;
  return g;
}

std::uint32_t KeyTable::find(const RowKeys& probe, std::size_t row) const noexcept {
  std::uint64_t h = probe.hash(row);
  std::uint64_t pos = h & mask_;
  while (slots_[pos] != 0) {
    std::uint32_t g = slots_[pos] - 1;
    if (slot_hashes_[pos] == h && keys_.same(first_row_[g], probe, row)) return g;
    pos = (pos + 1) & mask_;
  }
  return kAbsent;
}

std::vector<const Column*> key_columns(const Table& table, const std::vector<std::string>& names) {
  std::vector<const Column*> columns;
  columns.reserve(names.size());
  for (const std::string& name : names)
    columns.push_back(&table[name]);
  return columns;
}

bool keys_less(const RowKeys& a, std::size_t i, const RowKeys& b, std::size_t j) noexcept {
  for (std::size_t k = 0; k < a.width(); ++k) {
    const Cell& x = a.cell(k, i);
    const Cell& y = b.cell(k, j);
    if (key_less(x, y)) return true;
    if (key_less(y, x)) return false;
  }
  return false;
}

}  // namespace brae::detail
