// Row grouping (see row_groups.hpp).
#include "table/row_groups.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_map>

#include "table/number_compare.hpp"
#include "table/parallel.hpp"

namespace brae::detail {

namespace {

constexpr std::uint32_t kNoGroup = RowGroups::kNoGroup;
// A direct array is used while it holds at most this many slots per row (or
// this floor, for short columns).
constexpr std::uint64_t kDenseSlotsPerRow = 2;
constexpr std::uint64_t kDenseFloor = 1 << 16;

// The floor governs up to 32,768 rows: 10,000 rows allow 65,536 slots, while 100,000 rows allow
// 200,000. Both the value range of one column and the product of two code counts are held below
// this limit, so a direct array's memory stays proportional to the input.
std::uint64_t dense_limit(std::size_t rows) {
  return std::max<std::uint64_t>(kDenseFloor, kDenseSlotsPerRow * rows);
}

// Folds the high bits into the low ones, because CodeMap picks a slot from the low bits alone.
// Without it, keys that differ only above the mask would all start probing at the same slot.
std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

// Open-addressing map from 64-bit keys to codes given in order of insertion.
class CodeMap {
 public:
  // Returns the code already stored for `key`, or stores `next_code` for it. The map keeps no
  // counter of its own, so the caller must advance its count whenever `inserted` comes back true.
  // `next_code` must never be kNoGroup, which marks a free slot.
  std::uint32_t code(std::uint64_t key, std::uint32_t next_code, bool& inserted) {
    // Growing before the probe keeps at least half the slots free, so the loop below is sure to
    // meet a free one. It also makes the first allocation: with no slots, 2 > 0 holds. With 64
    // slots, the call made when 32 keys are stored doubles them.
    if ((size_ + 1) * 2 > keys_.size()) grow();
    std::uint64_t pos = mix(key) & mask_;
    while (codes_[pos] != kNoGroup) {
      if (keys_[pos] == key) {
        inserted = false;
        return codes_[pos];
      }
      pos = (pos + 1) & mask_;
    }
    keys_[pos] = key;
    codes_[pos] = next_code;
    ++size_;
    inserted = true;
    return next_code;
  }

 private:
  // The slot count starts at 64 and doubles, so it stays a power of two and `slots - 1` works as a
  // mask. After the swaps the local vectors hold the old contents. Stored keys are distinct, so
  // reinsertion looks only for a free slot and compares no keys.
  void grow() {
    std::size_t slots = std::max<std::size_t>(64, keys_.size() * 2);
    std::vector<std::uint64_t> keys(slots, 0);
    std::vector<std::uint32_t> codes(slots, kNoGroup);
    keys.swap(keys_);
    codes.swap(codes_);
    mask_ = slots - 1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (codes[i] == kNoGroup) continue;
      std::uint64_t pos = mix(keys[i]) & mask_;
      while (codes_[pos] != kNoGroup)
        pos = (pos + 1) & mask_;
      keys_[pos] = keys[i];
      codes_[pos] = codes[i];
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> codes_;
  std::uint64_t mask_ = 0;
  std::size_t size_ = 0;
};

// Codes of one column: equal cells share a code; codes in order of first
// appearance; `count` of them.
struct ColumnCodes {
  std::vector<std::uint32_t> code;
  std::uint32_t count = 0;
};

// Gives the integer a cell equals, if there is one, so that 2 and 2.0 reach the same slot. Texts,
// empty cells and other fractions give nothing.
std::optional<std::int64_t> whole_value(const Cell& c) {
  if (c.is_int()) return c.as_int();
  if (c.is_float()) return exact_int64(c.as_double());
  return std::nullopt;
}

// Codes a column in two passes: the first finds the range of its whole values, which decides
// between direct array and hash map, and the second hands out codes. Whole values, other cells and
// the empty value all draw from the one counter `out.count`, so their codes can't collide.
ColumnCodes code_column(const Column& column, EmptyKeys empty) {
  const std::size_t n = column.size();
  ColumnCodes out;
  out.code.assign(n, kNoGroup);

  std::int64_t low = 0, high = 0;
  bool any_whole = false, only_whole_numbers = true;
  for (const Cell& c : column) {
    if (c.is_int()) {
      const std::int64_t v = c.as_int();
      if (!any_whole) low = high = v;
      any_whole = true;
      low = std::min(low, v);
      high = std::max(high, v);
      continue;
    }
    // A fraction clears this flag even when it equals a whole number, because the short loop below
    // reads integer cells only.
    if (!c.empty()) only_whole_numbers = false;
    auto v = whole_value(c);
    if (!v) continue;
    if (!any_whole) low = high = *v;
    any_whole = true;
    low = std::min(low, *v);
    high = std::max(high, *v);
  }
  // Subtracting as unsigned avoids signed overflow when the values lie at opposite ends of the
  // 64-bit range. Years 1990 to 2020 give a range of 30, hence 31 slots, with 2020 at index 30.
  const std::uint64_t range = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  const bool dense = any_whole && range < dense_limit(n);
  std::vector<std::uint32_t> direct(dense ? range + 1 : 0, kNoGroup);
  CodeMap wholes;
  std::unordered_map<Cell, std::uint32_t, CellHash> others;
  std::uint32_t empty_code = kNoGroup;

  if (dense && only_whole_numbers && empty == EmptyKeys::Skip) {
    // The common key column (categories, levels, years): a direct array alone.
    for (std::size_t r = 0; r < n; ++r) {
      const Cell& c = column[r];
      // Only empty cells are passed over here, and they keep the kNoGroup assigned at the start.
      if (!c.is_int()) continue;
      std::uint32_t& slot =
          direct[static_cast<std::uint64_t>(c.as_int()) - static_cast<std::uint64_t>(low)];
      if (slot == kNoGroup) slot = out.count++;
      out.code[r] = slot;
    }
    return out;
  }
  for (std::size_t r = 0; r < n; ++r) {
    const Cell& c = column[r];
    if (c.empty()) {
      if (empty == EmptyKeys::Skip) continue;
      if (empty_code == kNoGroup) empty_code = out.count++;
      out.code[r] = empty_code;
      continue;
    }
    if (auto v = whole_value(c)) {
      if (dense) {
        std::uint32_t& slot =
            direct[static_cast<std::uint64_t>(*v) - static_cast<std::uint64_t>(low)];
        if (slot == kNoGroup) slot = out.count++;
        out.code[r] = slot;
      } else {
        bool inserted = false;
        out.code[r] = wholes.code(static_cast<std::uint64_t>(*v), out.count, inserted);
        if (inserted) ++out.count;
      }
      continue;
    }
    // When an equal cell is already present, emplace leaves its code alone and returns that entry,
    // so the count moves only for a new cell.
    auto [it, inserted] = others.emplace(c, out.count);
    if (inserted) ++out.count;
    out.code[r] = it->second;
  }
  return out;
}

// Renumbers codes (< `count` each, or kNoGroup) in order of first appearance,
// recording each new code's first row.
void renumber(std::vector<std::uint32_t>& codes, std::uint64_t count, RowGroups& out) {
  out.first_row.clear();
  std::vector<std::uint32_t> number(count, kNoGroup);
  for (std::size_t r = 0; r < codes.size(); ++r) {
    if (codes[r] == kNoGroup) continue;
    std::uint32_t& g = number[codes[r]];
    if (g == kNoGroup) {
      g = static_cast<std::uint32_t>(out.first_row.size());
      out.first_row.push_back(static_cast<std::uint32_t>(r));
    }
    codes[r] = g;
  }
}

}  // namespace

RowGroups group_rows(const std::vector<const Column*>& keys, std::size_t rows, EmptyKeys empty) {
  RowGroups out;
  if (keys.empty()) {
    // No key: every row in one group.
    out.group.assign(rows, 0);
    // With no rows there is no group either, so size() is 0 and callers must allow for that.
    if (rows > 0) out.first_row.push_back(0);
    return out;
  }
  // Each column is coded on its own, long ones on several threads.
  std::vector<ColumnCodes> coded(keys.size());
  // Each task writes only its own element of `coded`, which is sized beforehand, so no lock is
  // needed. A single key column is one task and runs on the calling thread.
  parallel_tasks(keys.size(), rows >= kParallelGrain,
                 [&](std::size_t k) { coded[k] = code_column(*keys[k], empty); });
  std::vector<std::uint32_t> combined = std::move(coded[0].code);
  std::uint64_t count = coded[0].count;

  for (std::size_t k = 1; k < keys.size(); ++k) {
    const ColumnCodes& next = coded[k];
    // Both counts fit in 32 bits, so the product can't overflow 64.
    const std::uint64_t product = count * next.count;
    std::uint32_t new_count = 0;
    if (product < dense_limit(rows)) {
      std::vector<std::uint32_t> direct(product, kNoGroup);
      for (std::size_t r = 0; r < rows; ++r) {
        // A row left out by one column stays out for good. The test must come before the index is
        // computed, since kNoGroup is not a usable code.
        if (combined[r] == kNoGroup || next.code[r] == kNoGroup) {
          combined[r] = kNoGroup;
          continue;
        }
        // Numbers each pair uniquely, as row and column of a grid: with 4 codes in the next
        // column, the pair (2, 1) takes slot 2 * 4 + 1 = 9.
        std::uint32_t& slot = direct[std::uint64_t{combined[r]} * next.count + next.code[r]];
        if (slot == kNoGroup) slot = new_count++;
        combined[r] = slot;
      }
    } else {
      CodeMap pairs;
      for (std::size_t r = 0; r < rows; ++r) {
        if (combined[r] == kNoGroup || next.code[r] == kNoGroup) {
          combined[r] = kNoGroup;
          continue;
        }
        bool inserted = false;
        combined[r] =
            pairs.code(combined[r] * std::uint64_t{next.count} + next.code[r], new_count, inserted);
        if (inserted) ++new_count;
      }
    }
    // Only pairs that occur are counted, which keeps the product for the next column small and the
    // direct array more often within reach.
    count = new_count;
  }
  renumber(combined, count, out);
  out.group = std::move(combined);
  return out;
}

// `keys` must be the columns the groups were made from. An empty `wanted` keeps every group;
// otherwise it needs one entry per group. Rows of a group have equal keys, so comparing the first
// rows is enough to order the groups.
std::vector<std::uint32_t> ascending_groups(const RowGroups& groups,
                                            const std::vector<const Column*>& keys,
                                            const std::vector<char>& wanted) {
  std::vector<std::uint32_t> order;
  for (std::uint32_t g = 0; g < groups.size(); ++g) {
    if (wanted.empty() || wanted[g]) order.push_back(g);
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::size_t ra = groups.first_row[a], rb = groups.first_row[b];
    for (const Column* column : keys) {
      const Cell& x = (*column)[ra];
      const Cell& y = (*column)[rb];
      if (key_less(x, y)) return true;
      if (key_less(y, x)) return false;
    }
    // Equal keys must compare as not less in both directions, as std::sort requires.
    return false;
  });
  return order;
}

}  // namespace brae::detail
