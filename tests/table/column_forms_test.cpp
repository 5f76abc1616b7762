// Numeric reading, second character, four-digit forms, whole numbers, coalesce
// and constant.
#include <gtest/gtest.h>

#include <limits>

#include "table/column.hpp"
#include "table/whole_number.hpp"
#include "table_test_support.hpp"

namespace brae {
namespace {

using testing::shown;

// Checks the functions that turn a cell into another form: a number read from text, a second
// character, a padded four-digit text or a whole number. Input that does not fit gives the empty
// value, or nullopt for the whole-number functions, and not an error. Most tests share this pair
// of input and expected shown() text, in which quotes mark a text result and ∅ an empty one. Some
// functions are also run on a column, to check that they apply row by row.
struct FormCase {
  Cell input;
  const char* expected;  // as shown()
};

TEST(NumericReading, Cases) {
  // The spelling decides the kind: "7" reads as a whole number, but "7.0", "5." and "1e3" as
  // fractions. Surrounding whitespace is dropped, whereas a space after the sign, a decimal comma
  // or a trailing "1e" makes the whole text unreadable.
  static const FormCase cases[] = {
      {Cell("12.5"), "12.5"},
      {Cell("12,5"), "∅"},
      {Cell(" 7 "), "7"},
      {Cell("\t-3\n"), "-3"},
      {Cell("+4"), "4"},
      {Cell("7.0"), "7.0"},
      {Cell(".5"), "0.5"},
      {Cell("5."), "5.0"},
      {Cell("1e3"), "1000.0"},
      {Cell("-2.5E-1"), "-0.25"},
      {Cell("1e400"), "inf"},
      {Cell("99999999999999999999"), "1e+20"},  // beyond 64 bits: a fraction
      {Cell("1.234.567"), "∅"},
      {Cell("abc"), "∅"},
      {Cell(""), "∅"},
      {Cell("   "), "∅"},
      {Cell("1e"), "∅"},
      {Cell("."), "∅"},
      {Cell("- 1"), "∅"},
      {Cell("0x10"), "∅"},
      {Cell("nan"), "∅"},
      {Cell(12), "12"},
      {Cell(2.5), "2.5"},
      {Cell(), "∅"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.input));
    EXPECT_EQ(shown(numeric(c.input)), c.expected);
  }
  EXPECT_EQ(shown(numeric(Column{Cell("1"), Cell("x")})), (std::vector<std::string>{"1", "∅"}));
}

TEST(SecondChar, CountsCodePoints) {
  // Ñ takes two bytes in UTF-8, so taking the second byte of "ÑÁb" would return half a letter
  // instead of Á. A number has no second character, even 42.
  static const FormCase cases[] = {
      {Cell("N4L93"), "\"4\""}, {Cell("C"), "∅"}, {Cell(""), "∅"}, {Cell("ÑÁb"), "\"Á\""},
      {Cell("a€"), "\"€\""},    {Cell(42), "∅"},  {Cell(), "∅"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.input));
    EXPECT_EQ(shown(second_char(c.input)), c.expected);
  }
  EXPECT_EQ(shown(second_char(Column{Cell("N1"), Cell(1)})),
            (std::vector<std::string>{"\"1\"", "∅"}));
}

TEST(FourDigit, Cases) {
  // The fraction is cut, not rounded, so 7.9 gives 0007. The sign counts towards the width of
  // four, as in -007, and longer numbers are kept whole. Here the text "7" gives empty, unlike in
  // four_digit_identifier.
  static const FormCase cases[] = {
      {Cell(7), "\"0007\""},
      {Cell(7.0), "\"0007\""},
      {Cell(7.9), "\"0007\""},
      {Cell(0), "\"0000\""},
      {Cell(1234), "\"1234\""},
      {Cell(12345), "\"12345\""},
      {Cell(12345.0), "\"12345\""},
      {Cell(-7), "\"-007\""},
      {Cell(std::numeric_limits<double>::infinity()), "∅"},
      {Cell("7"), "∅"},
      {Cell(), "∅"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.input));
    EXPECT_EQ(shown(four_digit(c.input)), c.expected);
  }
}

// Identifiers also come as texts of digits, which count as their number.
TEST(FourDigit, IdentifiersWrittenAsDigits) {
  // Leading zeros go before padding: "00123" becomes 123 and then "0123". The 24-digit text is
  // beyond 64 bits and must still come back digit for digit, so it cannot pass through an integer.
  // A sign or a space disqualifies the text.
  static const FormCase cases[] = {
      {Cell(7.0), "\"0007\""},
      {Cell("7"), "\"0007\""},
      {Cell("0000"), "\"0000\""},
      {Cell("00123"), "\"0123\""},
      {Cell("123456789012345678901234"), "\"123456789012345678901234\""},
      {Cell("-7"), "∅"},
      {Cell(" 7"), "∅"},
      {Cell("T-07"), "∅"},
      {Cell(""), "∅"},
      {Cell(), "∅"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.input));
    EXPECT_EQ(shown(four_digit_identifier(c.input)), c.expected);
  }
  EXPECT_TRUE(is_digit_text("0123"));
  EXPECT_FALSE(is_digit_text(""));
  EXPECT_FALSE(is_digit_text("12.0"));
}

TEST(WholeNumber, WholeValueAndWholePart) {
  // 2^63 is the first double above the 64-bit range. The largest int64, 2^63 - 1, has no double of
  // its own, so an upper bound has to exclude 2^63 itself.
  constexpr double kTwo63 = 9223372036854775808.0;
  static const struct {
    Cell input;
    // Set only when the input is a number without a fraction that fits in 64 bits.
    std::optional<std::int64_t> value;
    // The number cut towards zero, so -2.9 gives -2. At -2^63 the two functions differ:
    // whole_value returns the minimum, whole_part nothing.
    std::optional<std::int64_t> part;
  } cases[] = {
      {Cell(7), 7, 7},
      {Cell(7.0), 7, 7},
      {Cell(-2.9), std::nullopt, -2},
      {Cell(2.5), std::nullopt, 2},
      {Cell(9007199254740994.0), 9007199254740994, 9007199254740994},
      {Cell(-kTwo63), std::numeric_limits<std::int64_t>::min(), std::nullopt},
      {Cell(kTwo63), std::nullopt, std::nullopt},
      {Cell(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt},
      {Cell("7"), std::nullopt, std::nullopt},
      {Cell(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.input));
    EXPECT_EQ(whole_value(c.input), c.value);
    EXPECT_EQ(whole_part(c.input), c.part);
  }
}

TEST(Coalesce, TakesTheFirstUnlessEmpty) {
  Column first{Cell(1), Cell(), Cell(), Cell("a")};
  Column second{Cell(9), Cell(2.0), Cell(), Cell("b")};
  // The 2.0 taken from the second column stays a fraction, and a row that is empty in both columns
  // stays empty.
  EXPECT_EQ(shown(coalesce(first, second)), (std::vector<std::string>{"1", "2.0", "∅", "\"a\""}));
  EXPECT_EQ(shown(constant(2, Cell("x"))), (std::vector<std::string>{"\"x\"", "\"x\""}));
}

}  // namespace
}  // namespace brae
