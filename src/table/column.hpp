// Columns and the element-wise operations of the rules.
//
// Semantics of the empty value (the rules rely on them exactly):
// - arithmetic with an empty operand gives empty; a non-zero number over zero is
//   infinite, zero over zero is empty; zero times an infinite value is empty;
// - whole op whole stays whole for +, - and * (a result beyond 64 bits becomes a
//   fraction); division always gives a fraction; any fraction operand gives a
//   fraction;
// - arithmetic with a text operand is an error (Error names the operation; rules
//   that must name the sheet and column check their operands with
//   Table::require_numbers first);
// - equal, less, greater (and their combinations) and membership are false for
//   an empty operand, and false between a text and a number; not-equal is the
//   negation of equal, so it is true for an empty operand;
// - a test used as a number counts 1 if true, else 0;
// - sum, max and min skip empty cells (a sum of none is 0, a max or min of none is
//   empty); count counts non-empty cells.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "table/cell.hpp"

namespace brae {

//! The cells of one column, in row order. A column is a value: built by
//! pushing cells or from a size, then handed to a Table, which keeps every
//! column as long as its row count (it hands out only read access and views
//! that change cells, never the length).
class Column {
 public:
  using value_type = Cell;
  using size_type = std::size_t;
  using reference = Cell&;
  using const_reference = const Cell&;
  using iterator = std::vector<Cell>::iterator;
  using const_iterator = std::vector<Cell>::const_iterator;

  Column() = default;
  //! `n` empty cells, or `n` copies of a value.
  explicit Column(std::size_t n) : cells_(n) {}
  Column(std::size_t n, const Cell& value) : cells_(n, value) {}
  Column(std::initializer_list<Cell> cells) : cells_(cells) {}
  template <typename Iterator>
  Column(Iterator first, Iterator last) : cells_(first, last) {}
  explicit Column(std::vector<Cell> cells) : cells_(std::move(cells)) {}

  std::size_t size() const noexcept { return cells_.size(); }
  bool empty() const noexcept { return cells_.empty(); }
  std::size_t capacity() const noexcept { return cells_.capacity(); }
  void reserve(std::size_t n) { cells_.reserve(n); }
  void resize(std::size_t n) { cells_.resize(n); }
  void clear() noexcept { cells_.clear(); }

  Cell& operator[](std::size_t row) noexcept { return cells_[row]; }
  const Cell& operator[](std::size_t row) const noexcept { return cells_[row]; }
  Cell& at(std::size_t row) { return cells_.at(row); }
  const Cell& at(std::size_t row) const { return cells_.at(row); }
  Cell& front() noexcept { return cells_.front(); }
  const Cell& front() const noexcept { return cells_.front(); }
  Cell& back() noexcept { return cells_.back(); }
  const Cell& back() const noexcept { return cells_.back(); }
  Cell* data() noexcept { return cells_.data(); }
  const Cell* data() const noexcept { return cells_.data(); }

  iterator begin() noexcept { return cells_.begin(); }
  iterator end() noexcept { return cells_.end(); }
  const_iterator begin() const noexcept { return cells_.begin(); }
  const_iterator end() const noexcept { return cells_.end(); }
  const_iterator cbegin() const noexcept { return cells_.cbegin(); }
  const_iterator cend() const noexcept { return cells_.cend(); }

  void push_back(const Cell& cell) { cells_.push_back(cell); }
  void push_back(Cell&& cell) { cells_.push_back(std::move(cell)); }
  void pop_back() { cells_.pop_back(); }
  template <typename... Args>
  Cell& emplace_back(Args&&... args) {
    return cells_.emplace_back(std::forward<Args>(args)...);
  }
  template <typename Iterator>
  iterator insert(const_iterator position, Iterator first, Iterator last) {
    return cells_.insert(position, first, last);
  }

  friend bool operator==(const Column& a, const Column& b) { return a.cells_ == b.cells_; }

 private:
  std::vector<Cell> cells_;
};

//! The outcome of a test, one flag per row (1 true, 0 false).
class Mask {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::vector<std::uint8_t>::iterator;
  using const_iterator = std::vector<std::uint8_t>::const_iterator;

  Mask() = default;
  //! `n` false flags, or `n` copies of a flag.
  explicit Mask(std::size_t n) : flags_(n) {}
  Mask(std::size_t n, std::uint8_t flag) : flags_(n, flag) {}
  Mask(std::initializer_list<std::uint8_t> flags) : flags_(flags) {}

  std::size_t size() const noexcept { return flags_.size(); }
  bool empty() const noexcept { return flags_.empty(); }
  void reserve(std::size_t n) { flags_.reserve(n); }
  std::uint8_t& operator[](std::size_t row) noexcept { return flags_[row]; }
  std::uint8_t operator[](std::size_t row) const noexcept { return flags_[row]; }
  iterator begin() noexcept { return flags_.begin(); }
  iterator end() noexcept { return flags_.end(); }
  const_iterator begin() const noexcept { return flags_.begin(); }
  const_iterator end() const noexcept { return flags_.end(); }
  void push_back(std::uint8_t flag) { flags_.push_back(flag); }

  //! Rows where the flag holds.
  std::size_t count() const noexcept;
  bool any() const noexcept;

  friend bool operator==(const Mask& a, const Mask& b) { return a.flags_ == b.flags_; }

 private:
  std::vector<std::uint8_t> flags_;
};

Mask operator&(const Mask& a, const Mask& b);
Mask operator|(const Mask& a, const Mask& b);
Mask operator!(const Mask& a);

// Arithmetic, element-wise; two columns must have the same length.
Column operator+(const Column& a, const Column& b);
Column operator-(const Column& a, const Column& b);
Column operator*(const Column& a, const Column& b);
Column operator/(const Column& a, const Column& b);
Column operator+(const Column& a, const Cell& b);
Column operator-(const Column& a, const Cell& b);
Column operator*(const Column& a, const Cell& b);
Column operator/(const Column& a, const Cell& b);
Column operator+(const Cell& a, const Column& b);
Column operator-(const Cell& a, const Column& b);
Column operator*(const Cell& a, const Column& b);
Column operator/(const Cell& a, const Column& b);

// The same on single cells.
Cell add(const Cell& a, const Cell& b);
Cell subtract(const Cell& a, const Cell& b);
Cell multiply(const Cell& a, const Cell& b);
Cell divide(const Cell& a, const Cell& b);

// Comparisons (false for an empty operand and between a text and a number).
bool equal(const Cell& a, const Cell& b) noexcept;
bool less(const Cell& a, const Cell& b) noexcept;
Mask eq(const Column& a, const Cell& b);
Mask ne(const Column& a, const Cell& b);
Mask lt(const Column& a, const Cell& b);
Mask le(const Column& a, const Cell& b);
Mask gt(const Column& a, const Cell& b);
Mask ge(const Column& a, const Cell& b);
Mask eq(const Column& a, const Column& b);
Mask ne(const Column& a, const Column& b);
Mask lt(const Column& a, const Column& b);
Mask le(const Column& a, const Column& b);
Mask gt(const Column& a, const Column& b);
Mask ge(const Column& a, const Column& b);
//! Membership: true where the cell equals one of the values (never for empty).
Mask isin(const Column& a, std::initializer_list<Cell> values);
Mask isin(const Column& a, const std::vector<Cell>& values);
Mask is_empty(const Column& a);
Mask not_empty(const Column& a);

//! A test used as a number: whole 1 where true, else 0.
Column as_number(const Mask& m);

// Aggregates.
Cell sum(const Column& a);
Cell max(const Column& a);
Cell min(const Column& a);
std::size_t count(const Column& a);

//! Numeric reading: numbers stay; a text that reads as a number (point as
//! decimal mark, optional sign and exponent, surrounding spaces allowed) becomes
//! it (whole when it has no point or exponent and fits 64 bits, else a fraction);
//! anything else becomes empty.
Cell numeric(const Cell& c);
Column numeric(const Column& a);

//! Second character of a text, as a text; empty for a shorter text or a non-text
//! cell. Characters are counted in UTF-8 code points.
Cell second_char(const Cell& c);
Column second_char(const Column& a);

//! Four-digit form of a number: the digits of its whole part left-padded with "0"
//! to four characters; longer stay as they are ("7" and 7.0 give "0007"). Rules
//! decide what an empty cell or a text means before calling it; given anything
//! but a number it returns empty.
Cell four_digit(const Cell& c);
//! Four-digit form of a substation or line identifier: a number as four_digit,
//! a text of digits as its number ("7" and "0007" give "0007", "00123" gives
//! "0123"), read digit by digit so that an identifier longer than any machine
//! number keeps every digit. Anything else (empty, another text) gives empty:
//! the rule decides whether that is an error.
Cell four_digit_identifier(const Cell& c);

//! True for a non-empty text made only of the digits 0 to 9.
bool is_digit_text(std::string_view text) noexcept;

//! Per row, the first column's value unless empty, else the second's.
Column coalesce(const Column& first, const Column& second);

//! A column of n copies of a value.
Column constant(std::size_t n, const Cell& value);

//! A column of `f(cell)` for each cell of `a`, in order: the column form of a
//! cell rule.
template <typename CellRule>
Column each_cell(const Column& a, CellRule&& f) {
  Column out;
  out.reserve(a.size());
  for (const Cell& c : a)
    out.push_back(f(c));
  return out;
}

}  // namespace brae
