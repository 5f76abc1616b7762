// Tests on cells and columns, as the rule conditions use them: equal, less,
// greater and membership are false for an empty operand and between a text and
// a number; not-equal is the negation of equal, so it holds for an empty operand.
#include <unordered_set>

#include "table/column.hpp"
#include "table/length_check.hpp"
#include "table/number_compare.hpp"
#include "table/parallel.hpp"

namespace brae {

namespace {

// Whether two non-empty cells are comparable: both numbers or both texts.
bool comparable(const Cell& a, const Cell& b) noexcept {
  return (a.is_number() && b.is_number()) || (a.is_text() && b.is_text());
}

// Built from two positive tests rather than as the negation of greater, which would turn true for
// an empty operand or a text against a number.
bool less_or_equal(const Cell& a, const Cell& b) noexcept {
  return less(a, b) || equal(a, b);
}
bool greater(const Cell& a, const Cell& b) noexcept {
  return less(b, a);
}
// Swaps the operands: 3 >= 2 is tested as 2 <= 3.
bool greater_or_equal(const Cell& a, const Cell& b) noexcept {
  return less_or_equal(b, a);
}
bool not_equal(const Cell& a, const Cell& b) noexcept {
  return !equal(a, b);
}

// The test is a template argument, so each comparison gets its own loop. Every row writes only its
// own byte of the mask, so ranges can run in parallel without locking.
template <bool (*Test)(const Cell&, const Cell&) noexcept>
Mask each(const Column& a, const Cell& b) {
  Mask out(a.size());
  detail::parallel_for(a.size(), detail::kParallelGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      out[i] = Test(a[i], b) ? 1 : 0;
  });
  return out;
}

template <bool (*Test)(const Cell&, const Cell&) noexcept>
Mask each(const Column& a, const Column& b) {
  // Must come before the loop, which reads b at a's row numbers.
  detail::require_same_length(a.size(), b.size(), "comparación");
  Mask out(a.size());
  detail::parallel_for(a.size(), detail::kParallelGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      out[i] = Test(a[i], b[i]) ? 1 : 0;
  });
  return out;
}

// Below this many values a linear scan beats building a hash set.
constexpr std::size_t kLinearMembershipLimit = 8;

}  // namespace

bool equal(const Cell& a, const Cell& b) noexcept {
  // Needed before ==, the key equality, under which two empty cells are equal.
  if (a.empty() || b.empty()) return false;
  return a == b;
}

bool less(const Cell& a, const Cell& b) noexcept {
  // Past this line both cells are of one sort, so testing a alone picks the right comparison for b
  // too.
  if (a.empty() || b.empty() || !comparable(a, b)) return false;
  if (a.is_number()) return detail::compare_numbers(a, b) < 0;
  // Texts compare by bytes, so "10" is less than "9" although the number 10 is not less than 9.
  return a.as_text() < b.as_text();
}

Mask eq(const Column& a, const Cell& b) {
  return each<equal>(a, b);
}
Mask ne(const Column& a, const Cell& b) {
  return each<not_equal>(a, b);
}
Mask lt(const Column& a, const Cell& b) {
  return each<less>(a, b);
}
Mask le(const Column& a, const Cell& b) {
  return each<less_or_equal>(a, b);
}
Mask gt(const Column& a, const Cell& b) {
  return each<greater>(a, b);
}
Mask ge(const Column& a, const Cell& b) {
  return each<greater_or_equal>(a, b);
}
Mask eq(const Column& a, const Column& b) {
  return each<equal>(a, b);
}
Mask ne(const Column& a, const Column& b) {
  return each<not_equal>(a, b);
}
Mask lt(const Column& a, const Column& b) {
  return each<less>(a, b);
}
Mask le(const Column& a, const Column& b) {
  return each<less_or_equal>(a, b);
}
Mask gt(const Column& a, const Column& b) {
  return each<greater>(a, b);
}
Mask ge(const Column& a, const Column& b) {
  return each<greater_or_equal>(a, b);
}

Mask isin(const Column& a, std::initializer_list<Cell> values) {
  // The explicit vector selects the other overload; passing the list on unchanged would call this
  // one again.
  return isin(a, std::vector<Cell>(values));
}

Mask isin(const Column& a, const std::vector<Cell>& values) {
  Mask out(a.size());
  if (values.size() <= kLinearMembershipLimit) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Without this skip an empty row would match an empty cell among the values, as == holds
      // between them. The flag stays at its initial 0.
      if (a[i].empty()) continue;
      for (const Cell& v : values) {
        if (a[i] == v) {
          out[i] = 1;
          break;
        }
      }
    }
    return out;
  }
  // Finds the same matches as the scan because CellHash agrees with ==: a row holding 2.0 finds
  // the value 2.
  std::unordered_set<Cell, CellHash> set;
  for (const Cell& v : values) {
    if (!v.empty()) set.insert(v);
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    out[i] = (!a[i].empty() && set.count(a[i]) != 0) ? 1 : 0;
  }
  return out;
}

Mask is_empty(const Column& a) {
  Mask out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out[i] = a[i].empty() ? 1 : 0;
  return out;
}

Mask not_empty(const Column& a) {
  Mask out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out[i] = a[i].empty() ? 0 : 1;
  return out;
}

// The flags become whole numbers, not fractions, so a sum over them stays whole: 1, 0, 1 adds up
// to 2.
Column as_number(const Mask& m) {
  Column out(m.size());
  for (std::size_t i = 0; i < m.size(); ++i)
    out[i] = Cell(m[i] ? 1 : 0);
  return out;
}

}  // namespace brae
