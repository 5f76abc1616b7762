// The regulatory lists and tables: the lookups the residual valuation relies
// on, the kinds of their values, and the errors for keys the tables lack.
#include "reference/parameters.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "error_of.hpp"
#include "table/error.hpp"

namespace brae::reference {
namespace {

TEST(Parameters, SheetListsInTheirOrder) {
  // Stops the test on a wrong size, since front() on an empty list would be undefined behaviour;
  // the size checks before indexing below serve the same end.
  ASSERT_EQ(data().formatos_inv.size(), 12u);
  EXPECT_EQ(data().formatos_inv.front(), "formato1_proyectosInversion");
  const auto& sheets = format_inv();
  ASSERT_EQ(sheets.size(), 11u);
  EXPECT_EQ(sheets.front(), "formato2_basicaSE");
  EXPECT_EQ(sheets[2], "formato4_UC_transformadores");
  EXPECT_EQ(sheets[8], "formato10_CC");
  EXPECT_EQ(sheets.back(), "formato12_redes_N1");
}

TEST(Parameters, YearColumns) {
  // The column number is the year minus 2018: 2022 gives 4, so "Año4". The years just outside 2019
  // to 2025 give no column rather than an error.
  static const struct {
    std::int64_t year;
    std::optional<std::string> column;
  } cases[] = {
      {2018, std::nullopt}, {2019, "Año1"}, {2022, "Año4"}, {2025, "Año7"}, {2026, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(year_column(c.year), c.column);
  }
}

TEST(Parameters, NamedParametersKeepWholeNumbersWhole) {
  ASSERT_EQ(data().parametros_015.size(), 14u);
  EXPECT_EQ(data().parametros_015.front().first, "factor_sobrepuesto");
  EXPECT_EQ(data().parametros_015.back().first, "IPP_2007");
  static const struct {
    const char* key;
    Kind kind;
    double value;
  } cases[] = {
      {"factor_conductores", Kind::Int, 3},
      {"AG4", Kind::Int, 75},
      {"ACe", Kind::Int, 75},
      {"FTR_34", Kind::Int, 1},
      {"AG3", Kind::Float, 56.25},
      {"ABh", Kind::Float, 11.25},
      {"Factor44", Kind::Float, 1.17},
      {"IPP_2017", Kind::Float, 113.41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Cell& value = parametro(c.key);
    // The kind needs its own check because as_double() gives 75 for a whole number and for a float
    // alike.
    EXPECT_EQ(value.kind(), c.kind);
    EXPECT_EQ(value.as_double(), c.value);
  }
  EXPECT_EQ(parametro("area_casa_control"), Cell("AreaReconocida"));
  // Looks only for the quoted key, leaving the rest of the wording free. Without an error the text
  // is empty, find() returns npos and the check fails.
  EXPECT_NE(error_of([] { parametro("AG5"); }).find("\"AG5\""), std::string::npos);
}

TEST(Parameters, CRAByCategoryAndLevel) {
  // Zero comes in two kinds here: category "10" at level 0 holds a float, category "0" a whole
  // number. An entry with the empty value is still found and returned, without an error.
  static const struct {
    const char* category;
    std::int64_t level;
    Cell expected;  // empty for an entry that holds the empty value
  } cases[] = {
      {"10", 0, Cell(0.0)}, {"1", 1, Cell()},     {"1", 2, Cell(0.94)},  {"4", 4, Cell(0.0)},
      {"5", 4, Cell(0.98)}, {"7", 3, Cell(0.99)}, {"11", 1, Cell(0.79)}, {"11", 2, Cell()},
      {"12", 4, Cell()},    {"0", 0, Cell(0)},    {"0", 4, Cell(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " nivel " + std::to_string(c.level));
    const Cell factor = CRA(c.category, c.level);
    EXPECT_EQ(factor.kind(), c.expected.kind());
    EXPECT_EQ(factor, c.expected);
  }
  EXPECT_EQ(data().CRA.size(), 13u);
  EXPECT_EQ(data().CRA.front().second.descripcion, "Transformadores de potencia");
}

TEST(Parameters, CRALacksDashedLevelsAndUnknownCategories) {
  // Category "1" has an empty entry at level 1 but none at level 0, so only the latter throws.
  // Keys match as text: "01" does not find "1".
  static const struct {
    const char* category;
    std::int64_t level;
    const char* message;
  } cases[] = {
      {"1", 0, "la tabla CRA no tiene el nivel 0 para la categoría \"1\""},
      {"11", 0, "la tabla CRA no tiene el nivel 0 para la categoría \"11\""},
      {"3", 5, "la tabla CRA no tiene el nivel 5 para la categoría \"3\""},
      {"13", 2, "la tabla CRA no tiene la categoría \"13\""},
      {"01", 2, "la tabla CRA no tiene la categoría \"01\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(error_of([&] { CRA(c.category, c.level); }), c.message);
  }
}

TEST(Parameters, UsefulLifeAndYearsOff) {
  static const struct {
    const char* category;
    std::int64_t years;
  } cases[] = {{"1", 35}, {"4", 10}, {"6", 45}, {"10", 10}, {"11", 25}, {"12", 35}, {"0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    const Cell years = VU(c.category);
    // Guards as_int() below; a failure here ends the whole test, leaving later categories
    // unchecked.
    ASSERT_TRUE(years.is_int());
    EXPECT_EQ(years.as_int(), c.years);
  }
  EXPECT_EQ(error_of([] { VU("13"); }), "la tabla VU no tiene la categoría \"13\"");

  EXPECT_EQ(AR(2007), Cell(10));
  // A stored zero is a valid answer, distinct from the missing key 2009, which throws.
  EXPECT_EQ(AR(2008), Cell(0));
  EXPECT_TRUE(AR(2008).is_int());
  EXPECT_EQ(error_of([] { AR(2009); }), "la tabla AR no tiene la clave 2009");
}

}  // namespace
}  // namespace brae::reference
