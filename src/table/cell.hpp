// A cell of a table: empty, a whole number, a fraction or a text.
//
// Whole numbers and fractions are distinct kinds because the inventory files
// distinguish them (a column of numbers with an empty cell holds fractions, and
// the plain text of a whole fraction ends in ".0"), but they compare by value:
// 2 equals 2.0. The text "5" is not the number 5. A NaN is never stored: it is
// the empty value. Infinite fractions are kept.
//
// A cell is 16 bytes and makes no heap allocation for numbers or for texts of up
// to 14 bytes; a longer text is shared between copies through a reference count
// (thread-safe), so copying cells between tables never copies text.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace brae {

enum class Kind : std::uint8_t { Empty, Int, Float, Text };

class Cell {
 public:
  Cell() noexcept : kind_(Kind::Empty), small_len_(0) { value_.i = 0; }
  Cell(int v) noexcept : Cell(static_cast<long long>(v)) {}
  Cell(long v) noexcept : Cell(static_cast<long long>(v)) {}
  Cell(long long v) noexcept : kind_(Kind::Int), small_len_(0) { value_.i = v; }
  Cell(double v) noexcept : kind_(std::isnan(v) ? Kind::Empty : Kind::Float), small_len_(0) {
    value_.d = std::isnan(v) ? 0.0 : v;
  }
  Cell(std::string_view text) { set_text(text); }
  Cell(const char* text) { set_text(text); }
  Cell(const std::string& text) { set_text(text); }

  static Cell integer(std::int64_t v) noexcept { return Cell(static_cast<long long>(v)); }
  static Cell fraction(double v) noexcept { return Cell(v); }
  static Cell text(std::string_view v) { return Cell(v); }

  Cell(const Cell& other) noexcept { copy_from(other); }
  Cell(Cell&& other) noexcept { steal(other); }
  Cell& operator=(const Cell& other) noexcept {
    if (this != &other) {
      release();
      copy_from(other);
    }
    return *this;
  }
  Cell& operator=(Cell&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  ~Cell() { release(); }

  Kind kind() const noexcept { return kind_; }
  bool empty() const noexcept { return kind_ == Kind::Empty; }
  bool is_int() const noexcept { return kind_ == Kind::Int; }
  bool is_float() const noexcept { return kind_ == Kind::Float; }
  bool is_number() const noexcept { return kind_ == Kind::Int || kind_ == Kind::Float; }
  bool is_text() const noexcept { return kind_ == Kind::Text; }

  //! The whole number held; only for is_int().
  std::int64_t as_int() const noexcept { return value_.i; }
  //! The value as a double; only for is_number().
  double as_double() const noexcept {
    return kind_ == Kind::Int ? static_cast<double>(value_.i) : value_.d;
  }
  //! The text held; only for is_text(). Valid while this cell lives.
  std::string_view as_text() const noexcept {
    if (small_len_ != kHeapText) return {inline_chars(), small_len_};
    return {value_.heap->chars(), value_.heap->size};
  }
  //! Heap bytes of a long text, shared out among the cells that hold it; 0 for
  //! every other cell.
  std::size_t heap_bytes() const noexcept {
    if (kind_ != Kind::Text || small_len_ != kHeapText) return 0;
    std::size_t holders = value_.heap->refs.load(std::memory_order_relaxed);
    return (sizeof(HeapText) + value_.heap->size) / (holders == 0 ? 1 : holders);
  }
  //! Heap bytes a text of `length` bytes takes when made a cell: 0 for a text
  //! held inline.
  static constexpr std::size_t text_heap_bytes(std::size_t length) noexcept {
    return length <= kInlineCapacity ? 0 : sizeof(HeapText) + length;
  }

 private:
  static constexpr std::uint8_t kHeapText = 0xff;
  static constexpr std::size_t kInlineCapacity = 14;

  struct HeapText {
    std::atomic<std::uint32_t> refs;
    std::size_t size;
    char* chars() { return reinterpret_cast<char*>(this + 1); }
  };

  // Inline texts use the bytes after kind_ and small_len_ and the value word.
  char* inline_chars() noexcept { return reinterpret_cast<char*>(this) + 2; }
  const char* inline_chars() const noexcept { return reinterpret_cast<const char*>(this) + 2; }

  void set_text(std::string_view text);
  void release() noexcept {
    if (kind_ == Kind::Text && small_len_ == kHeapText &&
        value_.heap->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      free_heap(value_.heap);
    }
  }
  void copy_from(const Cell& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Cell));
    if (kind_ == Kind::Text && small_len_ == kHeapText) {
      value_.heap->refs.fetch_add(1, std::memory_order_relaxed);
    }
  }
  void steal(Cell& other) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Cell));
    other.kind_ = Kind::Empty;
    other.small_len_ = 0;
  }
  static void free_heap(HeapText* heap) noexcept;

  Kind kind_;
  std::uint8_t small_len_;  // length of an inline text, or kHeapText
  char pad_[6];             // inline text bytes 0..5
  union {
    std::int64_t i;
    double d;
    HeapText* heap;
    char chars[8];  // inline text bytes 6..13
  } value_;
};

static_assert(sizeof(Cell) == 16, "a cell must stay 16 bytes");

//! Key equality: same kind of value and same value; empty equals empty; 2 equals
//! 2.0; a text never equals a number. Used by joins, deduplication, grouping and
//! tests. (Rule conditions use the column comparisons of column.hpp, under which
//! an empty operand compares false.)
bool operator==(const Cell& a, const Cell& b) noexcept;
//! Hash consistent with operator== (2 and 2.0 hash alike).
std::size_t hash_value(const Cell& cell) noexcept;
//! Ascending order used by pivots and group sums: numbers by value, then texts
//! by bytes. Empty cells sort last (they are dropped before sorting anyway).
bool key_less(const Cell& a, const Cell& b) noexcept;

//! Plain text of a cell: a text is itself; a whole number its digits; a fraction
//! its shortest decimal form with "." (a whole value ends in ".0", infinity is
//! "inf" / "-inf"); an empty cell "nan".
std::string plain_text(const Cell& cell);

struct CellHash {
  std::size_t operator()(const Cell& cell) const noexcept { return hash_value(cell); }
};

}  // namespace brae
