// The BRAFO cross-reference: lookups in the BRA0 and among the sheet's own
// INVA/INVTR rows, markers, row order, identifier forms, the empty identifier
// (which matches nothing), the distribution sheets and the errors.
#include "valuation/cross_reference.hpp"

#include <gtest/gtest.h>

#include "table/error.hpp"
#include "test_tables.hpp"

namespace brae::valuation {
namespace {

using testing_tables::cells;
using testing_tables::make_table;

constexpr const char* kSheet = "formato9_UC_equipos_SE";

// The tests write inventory rows by position in this order. The three columns that the
// cross-reference adds are left out here.
const std::vector<std::string> kInventoryColumns = {
    "Tipo Inventario", "IUA ajustado", "Unidad Constructiva",
    "Tipo inversión",  "IUS",          "Año entrada operación"};

Table inventory(const std::vector<std::vector<Cell>>& rows) {
  return make_table(kSheet, kInventoryColumns, rows);
}

// The BRA0 calls its identifier "IUA" where the sheet has "IUA ajustado". Its rows read
// identifier, entry year, inventory type, investment type and substation. The workbook's name
// matters because the error messages quote it.
Workbook bra0_with(const std::vector<std::vector<Cell>>& rows) {
  Workbook bra0("BRA0_op.xlsx");
  bra0.add(kSheet,
           make_table(kSheet,
                      {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión", "IUS"},
                      rows));
  return bra0;
}

// Gives text cells, so a comparison with texts also checks that numeric identifiers came back as
// text: "1" and not 1.
std::vector<Cell> texts(std::initializer_list<const char*> values) {
  std::vector<Cell> out;
  for (const char* v : values)
    out.emplace_back(v);
  return out;
}

// The result has the same shape with or without BRAFO rows: the three columns are still added at
// the end, and the identifiers of INVA and INVTR rows become text too.
TEST(CrossReference, SheetWithoutBrafoRowsKeepsItsRowsMarkedNotApplicable) {
  const Table df =
      inventory({{"INVA", 1, "N2E1", "I", 10, 2019}, {"INVTR", 2, "N3E1", "II", 11, 2020}});
  const Table out = get_BRAFO_data(df, bra0_with({}), kSheet);
  ASSERT_EQ(out.rows(), 2u);
  std::vector<std::string> columns = kInventoryColumns;
  columns.insert(columns.end(), {"Año entrada operación BRAFO", "_cruce_BRA0", "_cruce_BRAE"});
  EXPECT_EQ(out.columns(), columns);
  EXPECT_EQ(cells(out, "IUA ajustado"), texts({"1", "2"}));
  EXPECT_EQ(cells(out, "Año entrada operación BRAFO"), (std::vector<Cell>{Cell(), Cell()}));
  EXPECT_EQ(cells(out, "_cruce_BRA0"), texts({"No aplica", "No aplica"}));
  EXPECT_EQ(cells(out, "_cruce_BRAE"), texts({"No aplica", "No aplica"}));
}

TEST(CrossReference, BrafoRowTakesTheBra0ValuesThenTheInventoryValuesThenNothing) {
  const Table df = inventory({
      {"BRAFO", 500, "N2E1", "operador", 99, 2015},  // not in the BRA0, not in the sheet
      {"BRAFO", 300, "N2E1", "operador", 99, 2016},  // found among the INVA rows
      {"INVA", 300, "N2E2", "INVA-tipo", 42, 2012},
      {"BRAFO", 100, "N2E1", "operador", 99, 2017},  // found in the BRA0
  });
  const Workbook bra0 = bra0_with({{100, 2001, "INVA", "BRA0-tipo", 7}});
  const Table out = get_BRAFO_data(df, bra0, kSheet);
  // A sheet table given up gives the same rows, labels and names.
  const Table from_given_up = get_BRAFO_data(Table(df), bra0, kSheet);
  testing_tables::expect_same_content(from_given_up, out);
  EXPECT_EQ(from_given_up.labels(), out.labels());
  EXPECT_EQ(from_given_up.name(), out.name());

  // Inventory rows, then the rows found in the BRA0, then the others in order.
  EXPECT_EQ(cells(out, "IUA ajustado"), texts({"300", "100", "500", "300"}));
  EXPECT_EQ(cells(out, "Tipo Inventario"), texts({"INVA", "BRAFO", "BRAFO", "BRAFO"}));
  EXPECT_EQ(cells(out, "_cruce_BRA0"), texts({"No aplica", "Ok", "Revisar", "Revisar"}));
  EXPECT_EQ(cells(out, "_cruce_BRAE"), texts({"No aplica", "No aplica", "Revisar", "Ok"}));
  EXPECT_EQ(cells(out, "Tipo inversión"),
            (std::vector<Cell>{"INVA-tipo", "BRA0-tipo", Cell(), "INVA-tipo"}));
  EXPECT_EQ(cells(out, "IUS"), (std::vector<Cell>{42, 7, Cell(), 42}));
  EXPECT_EQ(cells(out, "Año entrada operación BRAFO"),
            (std::vector<Cell>{Cell(), 2001, Cell(), 2012}));
  // The row's own entry year and unit stay.
  EXPECT_EQ(cells(out, "Año entrada operación"), (std::vector<Cell>{2012, 2017, 2015, 2016}));
  EXPECT_EQ(cells(out, "Unidad Constructiva"), texts({"N2E2", "N2E1", "N2E1", "N2E1"}));
}

TEST(CrossReference, RepeatedIdentifiersMultiplyTheRowAndCrifoRowsAreNeverFound) {
  const Table df = inventory({
      {"BRAFO", 1, "N2E1", "x", 0, 2015},
      {"BRAFO", 2, "N2E1", "x", 0, 2015},
      {"INVA", 2, "N2E1", "a", 20, 2010},
      {"INVTR", 2, "N2E1", "b", 21, 2011},
  });
  const Workbook bra0 =
      bra0_with({{1, 2001, "INVA", "p", 1}, {2, 2002, "CRIFO", "q", 2}, {1, 2003, Cell(), "r", 3}});
  const Table out = get_BRAFO_data(df, bra0, kSheet);
  testing_tables::expect_same_content(get_BRAFO_data(Table(df), bra0, kSheet), out);
  EXPECT_EQ(cells(out, "IUA ajustado"), texts({"2", "2", "1", "1", "2", "2"}));
  EXPECT_EQ(cells(out, "Año entrada operación BRAFO"),
            (std::vector<Cell>{Cell(), Cell(), 2001, 2003, 2010, 2011}));
  EXPECT_EQ(cells(out, "_cruce_BRA0"),
            texts({"No aplica", "No aplica", "Ok", "Ok", "Revisar", "Revisar"}));
  EXPECT_EQ(cells(out, "_cruce_BRAE"),
            texts({"No aplica", "No aplica", "No aplica", "No aplica", "Ok", "Ok"}));
}

// Identifiers are compared as text after a whole fraction loses its decimals, so 17.0, 17 and "17"
// are the same. Leading zeros count, unlike in a substation's "IUS": "017" is not 17. The text
// "nan" must not match an empty cell, although an empty identifier is itself written as "nan" in
// the result.
TEST(CrossReference, IdentifiersMatchInTheirIdentifierText) {
  static const struct {
    const char* name;
    Cell inventory_id;
    Cell bra0_id;
    bool found;
  } cases[] = {
      {"fraction finds whole", Cell(17.0), Cell(17), true},
      {"whole finds fraction", Cell(17), Cell(17.0), true},
      {"text finds number", Cell("17"), Cell(17), true},
      {"number finds text", Cell(17), Cell("17"), true},
      {"leading zero is another identifier", Cell("017"), Cell(17), false},
      {"fraction keeps its decimals", Cell(12.5), Cell("12.5"), true},
      {"empty finds no empty", Cell(), Cell(), false},
      {"text nan is an identifier, not an empty cell", Cell("nan"), Cell(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The only row is the BRAFO one, so nothing on the sheet can match it and the BRA0 marker
    // alone decides the case.
    const Table df = inventory({{"BRAFO", c.inventory_id, "N2E1", "x", 0, 2015}});
    const Table out = get_BRAFO_data(df, bra0_with({{c.bra0_id, 2001, "INVA", "p", 1}}), kSheet);
    ASSERT_EQ(out.rows(), 1u);
    EXPECT_EQ(out.at(0, "_cruce_BRA0"), Cell(c.found ? "Ok" : "Revisar"));
    EXPECT_TRUE(out.at(0, "IUA ajustado").is_text());
  }
}

// An empty identifier matches nothing: neither in the BRA0 nor among the
// sheet's own rows, so the asset is neither copied nor counted twice.
TEST(CrossReference, EmptyIdentifierMatchesNothing) {
  // The BRAFO row is given first but comes out last, behind the INVA rows, so it is checked at row
  // 2.
  const Table df = inventory({
      {"BRAFO", Cell(), "N2E1", "x", 0, 2015},
      {"INVA", Cell(), "N2E1", "a", 20, 2010},
      {"INVA", Cell(), "N2E1", "b", 21, 2011},
  });
  const Workbook bra0 = bra0_with({{Cell(), 2001, "INVA", "p", 1}, {Cell(), 2002, "INVA", "q", 2}});
  const Table out = get_BRAFO_data(df, bra0, kSheet);
  // If empty identifiers matched, the two candidates would turn the BRAFO row into two and the
  // sheet would have four rows.
  ASSERT_EQ(out.rows(), 3u);
  EXPECT_EQ(cells(out, "IUA ajustado"), texts({"nan", "nan", "nan"}));
  EXPECT_EQ(cells(out, "_cruce_BRA0"), texts({"No aplica", "No aplica", "Revisar"}));
  EXPECT_EQ(cells(out, "_cruce_BRAE"), texts({"No aplica", "No aplica", "Revisar"}));
  EXPECT_EQ(out.at(2, "Año entrada operación BRAFO"), Cell());
  EXPECT_EQ(out.at(2, "Tipo inversión"), Cell());
}

// On the line sheet the copied columns are "IUL" and "Factor44" in place of "IUS". The conductors
// come along when the match is an INVA row of the sheet: 3 becomes 6, as 1 becomes 22 and 1
// becomes 1.17.
TEST(CrossReference, LineSheetAlsoTakesTheConductorsFromTheInventoryRow) {
  const char* sheet = "formato7_UC_lineas";
  const std::vector<std::string> columns = {
      "Tipo Inventario", "IUA ajustado",          "Tipo inversión",       "IUL",
      "Factor44",        "Numero de conductores", "Año entrada operación"};
  const Table df = make_table(
      sheet, columns, {{"BRAFO", 5, "x", 1, 1, 3, 2016}, {"INVA", 5, "a", 22, 1.17, 6, 2011}});
  Workbook bra0;
  // The BRA0 sheet has no conductor column and no rows, so the asset falls through to the lookup
  // on the sheet itself.
  bra0.add(sheet, make_table(sheet,
                             {"IUA", "Año entrada operación", "Tipo Inventario", "Tipo inversión",
                              "IUL", "Factor44"},
                             {}));
  const Table out = get_BRAFO_data(df, bra0, sheet);
  ASSERT_EQ(out.rows(), 2u);
  EXPECT_EQ(out.at(1, "Numero de conductores"), Cell(6));
  EXPECT_EQ(out.at(1, "IUL"), Cell(22));
  EXPECT_EQ(out.at(1, "Factor44"), Cell(1.17));
  EXPECT_EQ(out.at(1, "Año entrada operación BRAFO"), Cell(2011));
}

TEST(CrossReference, DistributionSheetsNeedNoBra0AndTakeTheirOwnEntryYear) {
  for (const char* sheet : {"formato11_trafos_N1", "formato12_redes_N1"}) {
    SCOPED_TRACE(sheet);
    const Table df = make_table(sheet, {"Tipo Inventario", "IUA ajustado", "Año entrada operación"},
                                {{"BRAFO", 8.0, 2003}, {"INVA", 9, 2020}, {"INVTR", Cell(), 2021}});
    const Table out = get_BRAFO_data(df, Workbook(), sheet);
    EXPECT_EQ(out.columns(),
              (std::vector<std::string>{"Tipo Inventario", "IUA ajustado", "Año entrada operación",
                                        "Año entrada operación BRAFO"}));
    EXPECT_EQ(cells(out, "IUA ajustado"), texts({"9", "nan", "8"}));
    EXPECT_EQ(cells(out, "Año entrada operación BRAFO"), (std::vector<Cell>{Cell(), Cell(), 2003}));
    testing_tables::expect_same_content(get_BRAFO_data(Table(df), Workbook(), sheet), out);
  }
}

// The identifiers 1.0 and the empty cell are the ones the matching turns into text, so a
// conversion made on the caller's tables instead of on copies would show here.
TEST(CrossReference, NeitherInputIsChanged) {
  const Table df =
      inventory({{"BRAFO", 1.0, "N2E1", "x", 0, 2015}, {"INVA", 2, "N2E1", "a", 1, 2010}});
  const Workbook bra0 = bra0_with({{1.0, 2001, "INVA", "p", 1}, {Cell(), 2018, "INVA", "q", 2}});
  const Table df_before = df;
  const Workbook bra0_before = bra0;
  get_BRAFO_data(df, bra0, kSheet);
  testing_tables::expect_same_content(df, df_before);
  testing_tables::expect_same_content(bra0, bra0_before);
  // Names the one change most easily made by mistake: the fraction 1.0 of the BRA0 becoming the
  // text "1".
  EXPECT_TRUE(bra0.sheet(kSheet).at(0, "IUA").is_float());
}

TEST(CrossReference, MissingSheetsAndColumnsAreNamed) {
  // A null pointer means that no column is dropped. Each case removes one thing only, so the
  // message can be traced to it.
  static const struct {
    const char* name;
    bool drop_bra0_sheet;
    const char* drop_bra0_column;
    const char* drop_inventory_column;
    const char* message;
  } cases[] = {
      {"BRA0 sheet", true, nullptr, nullptr,
       "el libro BRA0 (\"BRA0_op.xlsx\") no tiene la hoja \"formato9_UC_equipos_SE\""},
      {"BRA0 identifier", false, "IUA", nullptr,
       "la hoja \"formato9_UC_equipos_SE\" del libro BRA0 (\"BRA0_op.xlsx\") no tiene la columna "
       "\"IUA\""},
      {"BRA0 set column", false, "IUS", nullptr, "no tiene la columna \"IUS\""},
      {"inventory type of investment", false, nullptr, "Tipo inversión",
       "la hoja \"formato9_UC_equipos_SE\" no tiene la columna \"Tipo inversión\""},
      {"inventory set column", false, nullptr, "IUS",
       "la hoja \"formato9_UC_equipos_SE\" no tiene la columna \"IUS\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sheet has no BRAFO row and the BRA0 no rows at all, so the sheets and columns are
    // required even when there is nothing to look up.
    Table df = inventory({{"INVA", 2, "N2E1", "a", 1, 2010}});
    if (c.drop_inventory_column) df.drop(c.drop_inventory_column);
    Workbook bra0 = bra0_with({});
    if (c.drop_bra0_column) bra0.sheet(kSheet).drop(c.drop_bra0_column);
    // The replacement keeps the file name, which the expected message quotes.
    if (c.drop_bra0_sheet) bra0 = Workbook("BRA0_op.xlsx");
    try {
      get_BRAFO_data(df, bra0, kSheet);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace brae::valuation
