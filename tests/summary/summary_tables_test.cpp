// The summary tables and the addition of a selection into them: the year
// columns, added rows and columns, and which cells stay empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "summary/steps.hpp"
#include "summary_fixtures.hpp"
#include "table/error.hpp"

namespace brae::summary {
namespace {

using testing::categories_of;
using ::testing::HasSubstr;
using testing::kEmpty;
using testing::make_table;
using testing::summary_cell;

const std::vector<std::string> kSelectionColumns = {"Categoria", "Año entrada operación",
                                                    "ValorReconocido"};
const std::vector<std::string> kYearColumns = {"Categoria", "Año1", "Año2", "Año3",
                                               "Año4",      "Año5", "Año6", "Año7"};

TEST(SummaryTable, StartsAsTwelveCategoriesBySevenYearsOfWholeZeros) {
  const Table table = summary_table("INVA_N1");
  EXPECT_EQ(table.columns(), kYearColumns);
  ASSERT_EQ(table.rows(), 12u);
  for (std::size_t row = 0; row < 12; ++row) {
    EXPECT_TRUE(table.at(row, "Categoria").is_int());
    EXPECT_EQ(table.at(row, "Categoria").as_int(), static_cast<std::int64_t>(row + 1));
    for (std::size_t c = 1; c < table.width(); ++c) {
      EXPECT_TRUE(table.column(c)[row].is_int());
      EXPECT_EQ(table.column(c)[row].as_int(), 0);
    }
  }
}

TEST(AddToSummary, SumsByCategoryAndMappedYear) {
  Table summary = summary_table("INVA_N1");
  add_to_summary(summary, make_table("s", kSelectionColumns,
                                     {{3, 2019, 100},
                                      {3, 2019, 50.5},
                                      {3.0, 2025.0, 7},      // fractions of whole values
                                      {5, 2021, kEmpty},     // an empty value counts 0
                                      {kEmpty, 2019, 1000},  // no category: nothing
                                      {4, kEmpty, 1000}}));  // no year: nothing
  EXPECT_EQ(summary.columns(), kYearColumns);
  EXPECT_EQ(summary.rows(), 12u);
  EXPECT_DOUBLE_EQ(summary_cell(summary, 3, "Año1").as_double(), 150.5);
  EXPECT_DOUBLE_EQ(summary_cell(summary, 3, "Año7").as_double(), 7);
  EXPECT_EQ(summary_cell(summary, 5, "Año3"), Cell(0));
  EXPECT_EQ(summary_cell(summary, 4, "Año1"), Cell(0));

  // A second selection adds onto the first.
  add_to_summary(summary, make_table("s", kSelectionColumns, {{3, 2019, 1}}));
  EXPECT_DOUBLE_EQ(summary_cell(summary, 3, "Año1").as_double(), 151.5);
}

TEST(AddToSummary, YearOutsideTheMapAddsAColumnWithCellsOnlyWhereValuesArrived) {
  Table summary = summary_table("INVTR_N2");
  add_to_summary(summary, make_table("s", kSelectionColumns, {{2, 2017, 40}, {7, 2017.0, 2}}));
  std::vector<std::string> expected = kYearColumns;
  expected.push_back("2017");
  EXPECT_EQ(summary.columns(), expected);
  EXPECT_EQ(summary_cell(summary, 2, "2017"), Cell(40));
  EXPECT_EQ(summary_cell(summary, 7, "2017"), Cell(2));
  EXPECT_TRUE(summary_cell(summary, 1, "2017").empty());
  EXPECT_TRUE(summary_cell(summary, 12, "2017").empty());
}

TEST(AddToSummary, NewYearColumnsFollowInOrderOfFirstArrival) {
  Table summary = summary_table("BRAFO_N3");
  add_to_summary(summary,
                 make_table("s", kSelectionColumns, {{1, 2030, 1}, {1, 2016, 1}, {1, 2019, 1}}));
  add_to_summary(summary, make_table("s", kSelectionColumns, {{1, 2010, 1}, {1, 2030, 1}}));
  std::vector<std::string> expected = kYearColumns;
  for (const char* year : {"2016", "2030", "2010"})
    expected.push_back(year);
  EXPECT_EQ(summary.columns(), expected);
  EXPECT_EQ(summary_cell(summary, 1, "2030"), Cell(2));
}

// A year outside the map heads its column as it was: a number as a number, a
// text as a text, so that the year 2017 and the text "2017" are two columns.
TEST(AddToSummary, YearColumnsAreHeadedByTheYearAsItWas) {
  static const struct {
    Cell year;
    const char* column;
    bool name_is_number;
    double sum;  // of category 1 in that column once every case has arrived
  } cases[] = {
      {Cell(2017), "2017", true, 20},    {Cell(2017.0), "2017", true, 20},
      {Cell("2017"), "2017", false, 10}, {Cell(2017.5), "2017.5", true, 10},
      {Cell(2019), "Año1", false, 10},   {Cell("2019"), "2019", false, 10},
  };
  Table summary = summary_table("INVTR_N1");
  for (const auto& c : cases)
    add_to_summary(summary, make_table("s", kSelectionColumns, {{1, c.year, 10}}));
  std::vector<std::string> expected = kYearColumns;
  for (const char* year : {"2017", "2017", "2017.5", "2019"})
    expected.push_back(year);
  EXPECT_EQ(summary.columns(), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(plain_text(c.year));
    const std::size_t position = summary.position(c.column, c.name_is_number);
    ASSERT_NE(position, Table::npos);
    EXPECT_DOUBLE_EQ(summary.column(position)[0].as_double(), c.sum);
  }
}

TEST(AddToSummary, NewCategoriesTakeTheirPlaceInAscendingOrder) {
  Table summary = summary_table("INVA_N4");
  add_to_summary(summary, make_table("s", kSelectionColumns, {{0, 2020, 9}, {15, 2017, 3}}));
  add_to_summary(summary, make_table("s", kSelectionColumns, {{13.0, 2019, 4}}));
  const std::vector<std::string> expected = {"0", "1", "2",  "3",  "4",  "5",  "6", "7",
                                             "8", "9", "10", "11", "12", "13", "15"};
  EXPECT_EQ(categories_of(summary), expected);

  // Category 0 has a cell only where a value was added; the 12 by 7 block keeps
  // its zeros; the added column has cells only where a value arrived.
  EXPECT_EQ(summary_cell(summary, 0, "Año2"), Cell(9));
  EXPECT_TRUE(summary_cell(summary, 0, "Año1").empty());
  EXPECT_TRUE(summary_cell(summary, 0, "2017").empty());
  EXPECT_EQ(summary_cell(summary, 15, "2017"), Cell(3));
  EXPECT_TRUE(summary_cell(summary, 15, "Año3").empty());
  EXPECT_EQ(summary_cell(summary, 13, "Año1"), Cell(4));
  EXPECT_TRUE(summary_cell(summary, 13, "2017").empty());
  EXPECT_EQ(summary_cell(summary, 6, "Año5"), Cell(0));
  EXPECT_TRUE(summary_cell(summary, 6, "2017").empty());
}

TEST(AddToSummary, KeysThatAreNoCategoriesOrYearsAreRefusedBeforeTheTableGrows) {
  // Identifiers in "Categoria" and dates in the year column: one row and one
  // column per value would make a table of 16 million cells.
  Table selection("formato9_UC_equipos_SE", kSelectionColumns);
  for (int i = 0; i < 4000; ++i)
    selection.add_row({100 + i, 40000 + i, 1});
  Table summary = summary_table("INVA_N3");
  try {
    add_to_summary(summary, selection);
    FAIL() << "must fail";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("\"formato9_UC_equipos_SE\""));
    EXPECT_THAT(error.what(), HasSubstr("\"INVA_N3\""));
    EXPECT_THAT(error.what(), HasSubstr("\"Categoria\""));
    EXPECT_THAT(error.what(), HasSubstr("\"Año entrada operación\""));
  }
  EXPECT_TRUE(testing::all_zeros(summary));

  // Many categories in one year are no problem.
  Table many("formato9_UC_equipos_SE", kSelectionColumns);
  for (int i = 0; i < 4000; ++i)
    many.add_row({100 + i, 2020, 1});
  add_to_summary(summary, many);
  EXPECT_EQ(summary.rows(), 4012u);
  EXPECT_EQ(summary_cell(summary, 4099, "Año2"), Cell(1));
}

TEST(AddToSummary, EmptySelectionChangesNothing) {
  Table summary = summary_table("INVA_N1");
  add_to_summary(summary, make_table("s", kSelectionColumns, {}));
  add_to_summary(summary, make_table("s", kSelectionColumns, {{kEmpty, kEmpty, 5}}));
  EXPECT_TRUE(testing::all_zeros(summary));
}

}  // namespace
}  // namespace brae::summary
