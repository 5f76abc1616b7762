// The out-of-line parts of Cell: long texts on the heap, key equality, the hash
// consistent with it and the ascending key order of pivots and group sums.
//
// A long text is one allocation: a HeapText header followed by its bytes, shared
// by every copy of the cell through the header's reference count.
#include "table/cell.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <new>

#include "table/number_compare.hpp"

namespace brae {

void Cell::set_text(std::string_view text) {
  kind_ = Kind::Text;
  value_.i = 0;
  std::memset(pad_, 0, sizeof(pad_));
  if (text.size() <= kInlineCapacity) {
    small_len_ = static_cast<std::uint8_t>(text.size());
    if (!text.empty()) std::memcpy(inline_chars(), text.data(), text.size());
    return;
  }
  void* memory = ::operator new(sizeof(HeapText) + text.size());
  auto* heap = new (memory) HeapText{};
  heap->refs.store(1, std::memory_order_relaxed);
  heap->size = text.size();
  std::memcpy(heap->chars(), text.data(), text.size());
  small_len_ = kHeapText;
  value_.heap = heap;
}

void Cell::free_heap(HeapText* heap) noexcept {
  heap->~HeapText();
  ::operator delete(static_cast<void*>(heap));
}

bool operator==(const Cell& a, const Cell& b) noexcept {
  if (a.is_number() && b.is_number()) return detail::compare_numbers(a, b) == 0;
  if (a.kind() != b.kind()) return false;
  if (a.is_text()) return a.as_text() == b.as_text();
  return true;  // both empty
}

namespace {

constexpr std::size_t kEmptyHash = 0x6a09e667f3bcc908ULL;
constexpr std::size_t kTextSeed = 0xbb67ae8584caa73bULL;

// Spreads the bits of a 64-bit value (the finaliser of splitmix64), so that
// consecutive whole numbers land far apart in power-of-two hash tables.
std::size_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return static_cast<std::size_t>(x);
}

}  // namespace

std::size_t hash_value(const Cell& cell) noexcept {
  switch (cell.kind()) {
    case Kind::Empty:
      return kEmptyHash;
    case Kind::Int:
      return mix(static_cast<std::uint64_t>(cell.as_int()));
    case Kind::Float: {
      // A whole fraction hashes as the whole number it equals.
      double d = cell.as_double();
      if (auto whole = detail::exact_int64(d)) return mix(static_cast<std::uint64_t>(*whole));
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof(bits));
      return mix(bits);
    }
    case Kind::Text:
      return std::hash<std::string_view>{}(cell.as_text()) ^ kTextSeed;
  }
  return 0;
}

bool key_less(const Cell& a, const Cell& b) noexcept {
  auto rank = [](const Cell& c) {
    if (c.is_number()) return 0;
    if (c.is_text()) return 1;
    return 2;
  };
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  if (ra == 0) return detail::compare_numbers(a, b) < 0;
  if (ra == 1) return a.as_text() < b.as_text();
  return false;
}

}  // namespace brae
