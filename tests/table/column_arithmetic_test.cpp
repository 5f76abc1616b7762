// Arithmetic with the empty value, whole numbers against fractions, and the
// error for a text operand.
#include <gtest/gtest.h>

#include <limits>

#include "table/column.hpp"
#include "table/error.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;

// Checks arithmetic first on single cells, then on whole columns. Each cell case goes through
// apply, which picks the operation from its sign, and the result is compared as shown() text so
// that 2 and 2.0 count as different. The column tests then cover pairing by row and scalars on
// either side. The last tests cover the refusals: text operands and unequal lengths.
struct ArithmeticCase {
  Cell a;
  char op;
  Cell b;
  const char* expected;  // as shown(): "∅", "2", "2.0", ...
};

// Any sign other than +, - or * divides, so a mistyped op in a case would be tested as a division.
Cell apply(const Cell& a, char op, const Cell& b) {
  switch (op) {
    case '+':
      return add(a, b);
    case '-':
      return subtract(a, b);
    case '*':
      return multiply(a, b);
    default:
      return divide(a, b);
  }
}

TEST(ColumnArithmetic, CellCases) {
  const double inf = std::numeric_limits<double>::infinity();
  // This is 2^63 - 1, so adding 1 no longer fits in 64 bits and the expected result is the nearest
  // double, shown as 9.223372036854776e+18.
  const long long big = std::numeric_limits<long long>::max();
  // Results that IEEE arithmetic makes NaN, such as 0 / 0, 0 * inf and inf - inf, come out as the
  // empty value, while 5 / 0 stays infinite.
  static const ArithmeticCase cases[] = {
      // empty operands
      {Cell(), '+', Cell(1), "∅"},
      {Cell(1), '-', Cell(), "∅"},
      {Cell(), '*', Cell(0), "∅"},
      {Cell(), '/', Cell(2.0), "∅"},
      // whole op whole stays whole, except division
      {Cell(2), '+', Cell(3), "5"},
      {Cell(2), '-', Cell(3), "-1"},
      {Cell(4), '*', Cell(3), "12"},
      {Cell(6), '/', Cell(3), "2.0"},
      {Cell(1), '/', Cell(4), "0.25"},
      // a fraction operand gives a fraction
      {Cell(2), '+', Cell(0.5), "2.5"},
      {Cell(2.0), '*', Cell(3), "6.0"},
      // beyond 64 bits the result becomes a fraction
      {Cell(big), '+', Cell(1), "9.223372036854776e+18"},
      {Cell(big), '*', Cell(2), "1.8446744073709552e+19"},
      // division by zero
      {Cell(5), '/', Cell(0), "inf"},
      {Cell(-5), '/', Cell(0.0), "-inf"},
      {Cell(0), '/', Cell(0), "∅"},
      {Cell(0.0), '/', Cell(0.0), "∅"},
      // infinite operands
      {Cell(0), '*', Cell(inf), "∅"},
      {Cell(inf), '-', Cell(inf), "∅"},
      {Cell(2), '*', Cell(inf), "inf"},
      {Cell(1), '/', Cell(inf), "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.a) + " " + c.op + " " + shown(c.b));
    EXPECT_EQ(shown(apply(c.a, c.op, c.b)), c.expected);
  }
}

TEST(ColumnArithmetic, ColumnsPairByRowAndScalarsApplyToEveryRow) {
  Column a{Cell(1), Cell(), Cell(2.5), Cell(0)};
  Column b{Cell(2), Cell(3), Cell(), Cell(0)};
  EXPECT_EQ(testing::shown(a + b), (std::vector<std::string>{"3", "∅", "∅", "0"}));
  // The last row is 0 / 0 and therefore empty, though both operands hold a value.
  EXPECT_EQ(testing::shown(a / b), (std::vector<std::string>{"0.5", "∅", "∅", "∅"}));
  EXPECT_EQ(testing::shown(a * Cell(2)), (std::vector<std::string>{"2", "∅", "5.0", "0"}));
  // With the scalar on the left the operand order matters: 1 - 2.5 gives -1.5, not 1.5.
  EXPECT_EQ(testing::shown(Cell(1) - a), (std::vector<std::string>{"0", "∅", "-1.5", "1"}));
  EXPECT_EQ(testing::shown(Cell(10) / a), (std::vector<std::string>{"10.0", "∅", "4.0", "inf"}));
}

TEST(ColumnArithmetic, ATextOperandIsAnErrorNamingTheOperation) {
  try {
    multiply(Cell("abc"), Cell(3));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "operación aritmética con un texto: \"abc\" * 3");
  }
  // The text is refused even beside an empty cell, so the check for texts must come before the
  // shortcut that returns empty.
  EXPECT_THROW(add(Cell(), Cell("x")), Error);
  // The text "1" is not read as a number here; numeric() is what does such a conversion.
  EXPECT_THROW(Column{Cell(1)} + Column{Cell("1")}, Error);
}

TEST(ColumnArithmetic, ColumnsOfDifferentLengthAreRefused) {
  // Unequal lengths raise an error instead of being cut to the shorter column or filled with empty
  // cells.
  EXPECT_THROW(Column(2) + Column(3), Error);
  EXPECT_THROW(eq(Column(2), Column(3)), Error);
  EXPECT_THROW(Mask(2) & Mask(3), Error);
}

}  // namespace
}  // namespace brae
