// The reshaping of three sheets before they are summed: the split of
// three-winding transformers, the substation levels and the re-assignment of
// units attached to three-winding transformers, and the control-centre spread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "summary/steps.hpp"
#include "summary_fixtures.hpp"
#include "table/error.hpp"

namespace brae::summary {
namespace {

using ::testing::HasSubstr;
using testing::kEmpty;
using testing::make_table;

// The order of the cells in the rows below. The split has to keep this column order in its result.
const std::vector<std::string> kTransformerColumns = {
    "Tipo Inventario",       "NT",
    "Nivel baja 1",          "Nivel baja 2",
    "FactorSecundarioVerif", "FactorTerciarioVerif",
    "ValorReconocido",       "Categoria"};

// Level 10 is what marks a row for splitting. Two such rows become four parts and the two others
// pass through, so four rows give six. The BRAFO row shows that low levels and shares alone do not
// cause a split when its own level is empty.
TEST(TransformerSplit, ThreeWindingRowsBecomeTwoPartsAfterTheOtherRows) {
  const Table sheet = make_table("formato4_UC_transformadores", kTransformerColumns,
                                 {{"INVA", 10, 3, 2, 0.6, 0.4, 1000, 1},
                                  {"INVA", 4, kEmpty, kEmpty, kEmpty, kEmpty, 77, 1},
                                  {"INVTR", 10, 4, 3, 0.5, kEmpty, 200, 1},
                                  {"BRAFO", kEmpty, 3, 2, 0.6, 0.4, 5, 1}});
  const Table split = split_three_winding_transformers(sheet);
  EXPECT_EQ(split.columns(), kTransformerColumns);

  // The result is checked in order: untouched rows, then both parts of the first transformer, then
  // both of the second. The values are 1000 x 0.6 = 600, 1000 x 0.4 = 400 and 200 x 0.5 = 100.
  static const struct {
    const char* type;
    Cell level;
    Cell value;
  } expected[] = {
      {"INVA", 4, 77},       // other rows first, in sheet order,
      {"BRAFO", kEmpty, 5},  // an empty level among them
      {"INVA", 3, 600.0},    // secondary part of the first transformer
      {"INVA", 2, 400.0},    // tertiary part
      {"INVTR", 4, 100.0},   // secondary part of the second
      {"INVTR", 3, kEmpty},  // an empty share gives an empty part
  };
  // Fatal, because the loop uses the row number as an index into the expected list.
  ASSERT_EQ(split.rows(), std::size(expected));
  for (std::size_t row = 0; row < split.rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(split.at(row, "Tipo Inventario"), Cell(expected[row].type));
    EXPECT_EQ(split.at(row, "NT"), expected[row].level);
    // Checked as empty so that a part without a share cannot pass as a 0.
    if (expected[row].value.empty()) {
      EXPECT_TRUE(split.at(row, "ValorReconocido").empty());
    } else {
      EXPECT_NEAR(split.at(row, "ValorReconocido").as_double(), expected[row].value.as_double(),
                  1e-9);
    }
    // Columns that the split does not compute, such as the category, are carried over to both
    // parts.
    EXPECT_EQ(split.at(row, "Categoria"), Cell(1));
  }
}

// The low levels, shares and value are looked up only once a level 10 row exists. A sheet without
// such rows passes with just type and level, while a single one makes the other columns
// compulsory.
TEST(TransformerSplit, ColumnsOfTheSplitAreNeededOnlyWithThreeWindingRows) {
  const Table without = make_table("formato4_UC_transformadores", {"Tipo Inventario", "NT"},
                                   {{"INVA", 3}, {"INVA", 4}});
  EXPECT_EQ(split_three_winding_transformers(without).rows(), 2u);

  // "Nivel baja 2" and both share columns are absent here; the error has to name the sheet and at
  // least "Nivel baja 2".
  const Table with = make_table("formato4_UC_transformadores",
                                {"Tipo Inventario", "NT", "Nivel baja 1", "ValorReconocido"},
                                {{"INVA", 10, 3, 1000}});
  try {
    split_three_winding_transformers(with);
    FAIL() << "a missing share column must fail";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("formato4_UC_transformadores"));
    EXPECT_THAT(error.what(), HasSubstr("Nivel baja 2"));
  }
}

// A level is cut to a whole number first, then 5 is counted as 4, then anything outside 2 to 4 is
// dropped, and each level is kept once. So 4, 5, 3, 1, 10 gives 4, 3: the 5 merges with the 4, and
// the 1 and 10 fall away. Likewise 4.9 gives 4, while 1.99 gives 1 and is dropped.
TEST(SubstationLevels, TakesTwoToFourWithFiveAsFourHighestFirst) {
  static const struct {
    std::vector<Cell> levels;
    // Highest level first and without duplicates; the list is empty when no row has a usable
    // level.
    std::vector<std::int64_t> nt_values;
  } cases[] = {
      {{4, 5, 3, 1, 10}, {4, 3}},
      {{2.0, kEmpty, 3.0, 2.0}, {3, 2}},
      {{5, 5}, {4}},
      {{1, 0, 6, 10, kEmpty}, {}},
      {{2, 3, 4, 5, 6}, {4, 3, 2}},
      // Read as whole numbers: a fraction loses its decimals, a text of digits
      // gives its number.
      {{2.5, "3", 4.9}, {4, 3, 2}},
      {{"5", "-3", 1.99}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.levels));
    Table sheet("formato6_UC_SE");
    // "NT" is the only column set, so reading the levels may not depend on any other column of the
    // sheet.
    sheet.set("NT", Column(c.levels));
    const SubstationLevels levels = substation_levels(sheet);
    EXPECT_EQ(levels.nt_values, c.nt_values);
    // The count has to agree with the list, since it is handed on together with it.
    EXPECT_EQ(levels.nt_len, c.nt_values.size());
  }
}

// A number with decimals is accepted, but a text has to be digits with an optional sign: the text
// "3.0" fails where the number 3.0 would pass. A sign alone and an infinite number fail as well.
TEST(SubstationLevels, LevelThatIsNoWholeNumberNamesSheetRowAndValue) {
  static const struct {
    Cell bad;
    const char* shown;
  } cases[] = {{"N3", "N3"}, {"3.0", "3.0"}, {"-", "-"}, {HUGE_VAL, "inf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Table sheet("formato6_UC_SE");
    // The bad cell is the third data row. The error counts worksheet rows, where the header is row
    // 1, so it has to say row 4.
    sheet.set("NT", Column({4, 3, c.bad}));
    try {
      substation_levels(sheet);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "must fail";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("\"formato6_UC_SE\""));
      EXPECT_THAT(error.what(), HasSubstr("\"NT\""));
      EXPECT_THAT(error.what(), HasSubstr("fila 4"));
      EXPECT_THAT(error.what(), HasSubstr(std::string("\"") + c.shown + "\""));
    }
  }
}

// The second row has level 10 and so counts as attached to a transformer. Its new level is the
// first low level if the unit sits on the high side, and otherwise the level of the unit itself.
// The first row is not attached and must keep its 4.
TEST(SubstationReassignment, UnitsOfThreeWindingTransformersTakeTheirLevel) {
  static const struct {
    const char* what;
    // The level of the unit, the three levels of its transformer, and the level expected after the
    // re-assignment.
    Cell nt_uc, alta, baja1, baja2, level;
  } cases[] = {
      {"at the high level: first low level", 4, 4, 3, 2, 3},
      {"at the second low level: own level", 2, 4, 3, 2, 2},
      {"at the first low level: own level", 3, 4, 3, 2, 3},
      {"high and low at once: first low level", 3, 3, 2, 3, 2},
      {"at no transformer level: own level", 1, 4, 3, 2, 1},
      {"without unit level: no level", kEmpty, 4, 3, 2, kEmpty},
      {"transformer without levels: own level", 3, kEmpty, kEmpty, kEmpty, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Table sheet = make_table(
        "formato6_UC_SE",
        {"Tipo Inventario", "NT", "NT_UC", "Nivel alta", "Nivel baja 1", "Nivel baja 2"},
        {{"INVA", 4, 4, kEmpty, kEmpty, kEmpty}, {"INVA", 10, c.nt_uc, c.alta, c.baja1, c.baja2}});
    const Table reassigned = reassign_transformer_units(sheet);
    ASSERT_EQ(reassigned.rows(), 2u);
    EXPECT_EQ(reassigned.at(0, "NT"), Cell(4));
    EXPECT_EQ(reassigned.at(1, "NT"), c.level);
  }
}

// The values 1 to 4 serve as row labels. Rows 2 and 4 are not attached and keep their order, then
// rows 1 and 3 follow, so the result reads 2, 4, 1, 3. An empty level counts as not attached and
// its row is kept.
TEST(SubstationReassignment, ReassignedUnitsFollowTheOtherRows) {
  const Table sheet =
      make_table("formato6_UC_SE",
                 {"NT", "NT_UC", "Nivel alta", "Nivel baja 1", "Nivel baja 2", "ValorReconocido"},
                 {{10, 4, 4, 3, 2, 1},
                  {3, 3, kEmpty, kEmpty, kEmpty, 2},
                  {10, 2, 4, 3, 2, 3},
                  {kEmpty, 4, kEmpty, kEmpty, kEmpty, 4}});
  const Table reassigned = reassign_transformer_units(sheet);
  const std::vector<Cell> values(reassigned["ValorReconocido"].begin(),
                                 reassigned["ValorReconocido"].end());
  EXPECT_EQ(values, (std::vector<Cell>{2, 4, 1, 3}));

  // Without a level 10 row none of the transformer columns is needed, and all the rows come back.
  const Table plain = make_table("formato6_UC_SE", {"NT"}, {{3}, {kEmpty}, {5}});
  EXPECT_EQ(reassign_transformer_units(plain).rows(), 3u);
}

const std::vector<std::string> kControlCentreColumns = {"Tipo Inventario", "NT", "Categoria",
                                                        "Año entrada operación", "ValorReconocido"};

// Values are summed per type and entry year, then divided by the number of levels: INVA 2020 has
// 600 + 400 = 1000, so 500 for each of levels 4 and 3; INVTR 2021 has 30 + 0, so 15 each. INVA
// comes first although INVTR opens the sheet, so the groups do not follow the sheet order.
TEST(ControlCentreSpread, GroupsByTypeAndYearSpreadOverTheSubstationLevels) {
  const Table sheet = make_table("formato10_CC", kControlCentreColumns,
                                 {{"INVTR", 1, 4, 2021, 30},
                                  {"INVA", 0, 4, 2020, 600},
                                  {"INVA", 0, 4, 2020, 400},
                                  {"INVA", 0, 4, kEmpty, 999},      // no year: left out
                                  {kEmpty, 0, 4, 2020, 999},        // no type: left out
                                  {"INVTR", 1, 4, 2021, kEmpty}});  // counts 0
  const Table spread = spread_control_centres(sheet, SubstationLevels{{4, 3}, 2});
  // The result has columns of its own: the two group keys, then the level, the share of the value
  // and the category.
  EXPECT_EQ(spread.columns(), (std::vector<std::string>{"Tipo Inventario", "Año entrada operación",
                                                        "NT", "ValorReconocido", "Categoria"}));
  static const struct {
    const char* type;
    int year, level;
    double value;
  } expected[] = {{"INVA", 2020, 4, 500},
                  {"INVA", 2020, 3, 500},
                  {"INVTR", 2021, 4, 15},
                  {"INVTR", 2021, 3, 15}};
  ASSERT_EQ(spread.rows(), std::size(expected));
  for (std::size_t row = 0; row < spread.rows(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(spread.at(row, "Tipo Inventario"), Cell(expected[row].type));
    EXPECT_EQ(spread.at(row, "Año entrada operación"), Cell(expected[row].year));
    // The level comes from the list passed in, not from the 0 or 1 in the sheet.
    EXPECT_EQ(spread.at(row, "NT"), Cell(expected[row].level));
    EXPECT_DOUBLE_EQ(spread.at(row, "ValorReconocido").as_double(), expected[row].value);
    // Category 10 is set on every spread row, whatever the sheet says; the rows above all have 4.
    EXPECT_EQ(spread.at(row, "Categoria"), Cell(10));
  }
}

// With no level to divide by, the 10 would drop out of the summary unseen, so the run has to stop
// and name both the sheet with the values and the sheet the levels come from.
TEST(ControlCentreSpread, ValuesWithNoLevelToSpreadOverEndTheRun) {
  const Table sheet =
      make_table("formato10_CC", kControlCentreColumns, {{"BRAFO", 0, 4, 2022, 10}});
  // An empty optional stands for a substation sheet that gave no levels object at all, and the
  // second for one that was read but had no usable level. Both must fail alike.
  for (const auto& levels :
       {std::optional<SubstationLevels>{}, std::optional(SubstationLevels{})}) {
    SCOPED_TRACE(levels ? "no level 2 to 5" : "no substation rows");
    try {
      spread_control_centres(sheet, levels);
      ADD_FAILURE() << "must fail";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("\"formato10_CC\""));
      EXPECT_THAT(error.what(), HasSubstr("\"formato6_UC_SE\""));
      EXPECT_THAT(error.what(), HasSubstr("nivel 2, 3 o 4"));
    }
  }
  // Nothing to spread is no failure: no group, or only types the summary skips.
  const Table nothing = make_table("formato10_CC", kControlCentreColumns,
                                   {{kEmpty, 0, 4, 2022, 10}, {"CRIFO", 0, 4, 2022, 10}});
  // Passing no levels here proves that rows are filtered before the levels are asked for.
  EXPECT_EQ(spread_control_centres(nothing, std::nullopt).rows(), 0u);
}

}  // namespace
}  // namespace brae::summary
