// Aggregates over a column: sum, max and min skip empty cells (a sum of none is
// the whole number 0, a max or min of none is empty); count counts the
// non-empty cells. A sum with a text is an arithmetic error; max and min order
// numbers by value and texts by bytes, and refuse a mix of the two.
#include "table/column.hpp"
#include "table/error.hpp"

namespace brae {

namespace {

enum class Extreme { Max, Min };

Cell extreme(const Column& a, Extreme which) {
  const Cell* best = nullptr;
  for (const Cell& c : a) {
    if (c.empty()) continue;
    if (best == nullptr) {
      best = &c;
      continue;
    }
    if (best->is_text() != c.is_text()) {
      throw Error("no se puede tomar el " +
                  std::string(which == Extreme::Max ? "máximo" : "mínimo") +
                  " de una columna con números y textos");
    }
    bool better = which == Extreme::Max ? less(*best, c) : less(c, *best);
    if (better) best = &c;
  }
  return best == nullptr ? Cell() : *best;
}

}  // namespace

Cell sum(const Column& a) {
  Cell total(0);
  for (const Cell& c : a) {
    if (c.empty()) continue;
    total = add(total, c);
  }
  return total;
}

Cell max(const Column& a) {
  return extreme(a, Extreme::Max);
}
Cell min(const Column& a) {
  return extreme(a, Extreme::Min);
}

std::size_t count(const Column& a) {
  std::size_t n = 0;
  for (const Cell& c : a)
    n += !c.empty();
  return n;
}

}  // namespace brae
