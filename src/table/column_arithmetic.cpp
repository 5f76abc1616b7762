// Arithmetic on cells and columns with the empty value.
//
// An empty operand gives empty. Whole numbers stay whole under +, - and * while
// the result fits 64 bits; division and any fraction operand give a fraction.
// IEEE arithmetic supplies the rest: a non-zero number over zero is infinite,
// and the NaN of 0/0, 0 * inf or inf - inf becomes the empty value when it is
// stored in a cell. A text operand is an error.
#include <string>

#include "table/column.hpp"
#include "table/error.hpp"
#include "table/length_check.hpp"

namespace brae {

namespace {

enum class Operation { Add, Subtract, Multiply, Divide };

const char* symbol(Operation op) {
  switch (op) {
    case Operation::Add:
      return "+";
    case Operation::Subtract:
      return "-";
    case Operation::Multiply:
      return "*";
    case Operation::Divide:
      return "/";
  }
  return "?";
}

std::string quoted(const Cell& c) {
  return c.is_text() ? "\"" + plain_text(c) + "\"" : plain_text(c);
}

[[noreturn]] void text_operand(const Cell& a, const Cell& b, Operation op) {
  throw Error("operación aritmética con un texto: " + quoted(a) + " " + symbol(op) + " " +
              quoted(b));
}

inline Cell apply(const Cell& a, const Cell& b, Operation op) {
  if (a.is_text() || b.is_text()) text_operand(a, b, op);
  if (a.empty() || b.empty()) return Cell();
  if (a.is_int() && b.is_int() && op != Operation::Divide) {
    long long x = a.as_int(), y = b.as_int(), r = 0;
    bool overflow = false;
    switch (op) {
      case Operation::Add:
        overflow = __builtin_add_overflow(x, y, &r);
        break;
      case Operation::Subtract:
        overflow = __builtin_sub_overflow(x, y, &r);
        break;
      case Operation::Multiply:
        overflow = __builtin_mul_overflow(x, y, &r);
        break;
      case Operation::Divide:
        break;
    }
    if (!overflow) return Cell(r);
  }
  double x = a.as_double(), y = b.as_double();
  switch (op) {
    case Operation::Add:
      return Cell(x + y);
    case Operation::Subtract:
      return Cell(x - y);
    case Operation::Multiply:
      return Cell(x * y);
    case Operation::Divide:
      return Cell(x / y);
  }
  return Cell();
}

// Two fractions, the common case of valued sheets, skip the general path.
template <Operation op>
inline Cell fractions(double x, double y) {
  if constexpr (op == Operation::Add) return Cell(x + y);
  if constexpr (op == Operation::Subtract) return Cell(x - y);
  if constexpr (op == Operation::Multiply) return Cell(x * y);
  return Cell(x / y);
}

// Element-wise over n rows: out[i] = cell(i), built in one pass. (Splitting it
// across threads would need the output default-constructed first, an extra
// pass over memory that costs more than the threads save.)
template <class CellAt>
Column each_row(std::size_t n, CellAt cell) {
  Column out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(cell(i));
  return out;
}

template <Operation op>
Column apply(const Column& a, const Column& b) {
  detail::require_same_length(a.size(), b.size(), symbol(op));
  return each_row(a.size(), [&](std::size_t i) {
    const Cell& x = a[i];
    const Cell& y = b[i];
    if (x.is_float() && y.is_float()) return fractions<op>(x.as_double(), y.as_double());
    return apply(x, y, op);
  });
}

template <Operation op>
Column apply(const Column& a, const Cell& b) {
  return each_row(a.size(), [&](std::size_t i) {
    const Cell& x = a[i];
    if (x.is_float() && b.is_float()) return fractions<op>(x.as_double(), b.as_double());
    return apply(x, b, op);
  });
}

template <Operation op>
Column apply(const Cell& a, const Column& b) {
  return each_row(b.size(), [&](std::size_t i) {
    const Cell& y = b[i];
    if (a.is_float() && y.is_float()) return fractions<op>(a.as_double(), y.as_double());
    return apply(a, y, op);
  });
}

}  // namespace

Cell add(const Cell& a, const Cell& b) {
  return apply(a, b, Operation::Add);
}
Cell subtract(const Cell& a, const Cell& b) {
  return apply(a, b, Operation::Subtract);
}
Cell multiply(const Cell& a, const Cell& b) {
  return apply(a, b, Operation::Multiply);
}
Cell divide(const Cell& a, const Cell& b) {
  return apply(a, b, Operation::Divide);
}

Column operator+(const Column& a, const Column& b) {
  return apply<Operation::Add>(a, b);
}
Column operator-(const Column& a, const Column& b) {
  return apply<Operation::Subtract>(a, b);
}
Column operator*(const Column& a, const Column& b) {
  return apply<Operation::Multiply>(a, b);
}
Column operator/(const Column& a, const Column& b) {
  return apply<Operation::Divide>(a, b);
}
Column operator+(const Column& a, const Cell& b) {
  return apply<Operation::Add>(a, b);
}
Column operator-(const Column& a, const Cell& b) {
  return apply<Operation::Subtract>(a, b);
}
Column operator*(const Column& a, const Cell& b) {
  return apply<Operation::Multiply>(a, b);
}
Column operator/(const Column& a, const Cell& b) {
  return apply<Operation::Divide>(a, b);
}
Column operator+(const Cell& a, const Column& b) {
  return apply<Operation::Add>(a, b);
}
Column operator-(const Cell& a, const Column& b) {
  return apply<Operation::Subtract>(a, b);
}
Column operator*(const Cell& a, const Column& b) {
  return apply<Operation::Multiply>(a, b);
}
Column operator/(const Cell& a, const Column& b) {
  return apply<Operation::Divide>(a, b);
}

}  // namespace brae
