// The substation unit rule: levels of units, bays and cells of transformers from
// the transformer list, row order, control houses inside the rule, errors.
#include <gtest/gtest.h>

#include "substation_fixture.hpp"
#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::Row;
using substation_fixture::sheet_of;
using substation_fixture::small_bra0;
using substation_fixture::small_listas;
using substation_fixture::SmallRun;
using substation_fixture::substation_columns;
using substation_fixture::transformer_columns;
using testing_tables::cells;

constexpr const char* kSheet = "formato6_UC_SE";

// Transformers of the base inventory: 1 of level 2 fed at 4, 2 of the national
// transmission system, 3 three-winding.
const std::vector<Row> kListedTransformers = {
    {{"IUA", Cell(1)}, {"NT", Cell(2)}, {"Nivel alta", Cell(4)}},
    {{"IUA", Cell(2)},
     {"NT", Cell(4)},
     {"Nivel alta", Cell(5)},
     {"Nivel baja 1", Cell(4)},
     {"TipoNivel", Cell("STN")}},
    {{"IUA", Cell(3)},
     {"NT", Cell(10)},
     {"Nivel alta", Cell(4)},
     {"Nivel baja 1", Cell(3)},
     {"Nivel baja 2", Cell(2)},
     {"TipoNivel", Cell("Tridevanado")}},
};

// Makes the partial row that sheet_of completes with the defaults of substation_columns, such as
// "IUS" 1 and entry year 2020. The identifier is stored as text. Entries in values are assigned
// last, so they replace the two set here if they share a name.
Row unit(const char* id, const char* code, Row values = {}) {
  Row row = {{"IUA ajustado", Cell(id)}, {"Unidad Constructiva", Cell(code)}};
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

TEST(SubstationUnits, BaysAndCellsOfTransformersTakeTheirTransformersLevel) {
  // reference is what the unit reports as its transformer; converted, level and high are the
  // expected "UIA Transformador", "NT" and "Nivel alta". A listed transformer gives its own level:
  // N2S3 on transformer 2 gets 4, not the 2 of its code. With no reference, or with the unlisted
  // 99, the level falls back to the digit of the code and the high side stays empty.
  static const struct {
    const char* name;
    const char* code;
    Cell reference;
    Cell converted;
    Cell level;
    Cell high;
  } cases[] = {
      {"bay below its transformer's high side", "N4S3", Cell(1), Cell("1"), Cell(2), Cell(4)},
      {"bay of a transmission transformer", "N2S3", Cell(2.0), Cell("2"), Cell(4), Cell(5)},
      {"cell of a three-winding transformer", "N2S4", Cell(3), Cell("3"), Cell(2), Cell(4)},
      {"bay of a three-winding transformer", "N4S3", Cell("3"), Cell("3"), Cell(10), Cell(4)},
      {"bay without transformer", "N4S3", Cell(), Cell("0"), Cell(4), Cell()},
      {"bay of an unlisted transformer", "N2S3", Cell(99), Cell("99"), Cell(2), Cell()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run for each case, so no state carries over. The list is replaced before state() is
    // called, and run must outlive the state, which writes to its output stream.
    SmallRun run;
    run.listas = small_listas(kListedTransformers);
    RunState state = run.state();
    // The second row is an ordinary bay that also names transformer 1. Its type in the catalogue
    // is not one of a transformer bay or cell, so the rule must leave that reference alone.
    const Table rows = sheet_of(kSheet, substation_columns(),
                                {unit("bahía", c.code, {{"UIA Transformador", c.reference}}),
                                 unit("otra", "N4S1", {{"UIA Transformador", Cell(1)}})});

    const Table valued = value_UC_SE(rows, state);

    ASSERT_EQ(valued.rows(), 2u);
    // Other units first, with the list's columns empty and their reference as read.
    EXPECT_EQ(valued.at(0, "IUA ajustado"), Cell("otra"));
    // Still the number 1, not the text "1" that a transformer bay would get.
    EXPECT_EQ(valued.at(0, "UIA Transformador"), Cell(1));
    EXPECT_EQ(valued.at(0, "Nivel alta"), Cell());
    // The reference becomes text for the match with the list: 2.0 turns into "2", and a blank one
    // into "0".
    EXPECT_EQ(valued.at(1, "UIA Transformador"), c.converted);
    EXPECT_EQ(valued.at(1, "NT"), c.level);
    EXPECT_EQ(valued.at(1, "Nivel alta"), c.high);
  }
}

TEST(SubstationUnits, ColumnsFollowTheSheetCatalogueCrossReferenceAndListOrder) {
  SmallRun run;
  run.listas = small_listas(kListedTransformers);
  RunState state = run.state();
  // The units are given out of their final order on purpose. N7S1 is not in the small catalogue,
  // yet its row is kept; it sits in substation 2, so its level 7 cannot reach control house c in
  // substation 1.
  const Table rows = sheet_of(
      kSheet, substation_columns(),
      {unit("a", "N5S1"), unit("b", "NXS1"), unit("c", "N0P13"),
       unit("d", "N4S3", {{"UIA Transformador", Cell(3)}}), unit("e", "N7S1", {{"IUS", Cell(2)}})});

  const Table valued = value_UC_SE(rows, state);

  std::vector<std::string> expected;
  for (const auto& [column, value] : substation_columns())
    expected.push_back(column);
  // Of the catalogue only eight columns are carried over: installation cost, value per MVA, line
  // type and the conductor flag do not appear. The order is part of the check, and an extra column
  // fails it too.
  for (const char* column : {"ValorInstalado",
                             "Categoria",
                             "DescripcionUC",
                             "TipoUC",
                             "Configuracion",
                             "AreaReconocida",
                             "TipoBahiaCelda",
                             "TipoBahiaCeldaMC",
                             "Año entrada operación BRAFO",
                             "_cruce_BRA0",
                             "_cruce_BRAE",
                             "FactorValorReconocido",
                             "NT_UC",
                             "NT",
                             "FactorSecundarioVerif",
                             "FactorTerciarioVerif",
                             "Nivel alta",
                             "Nivel baja 1",
                             "Nivel baja 2",
                             "TipoNivel",
                             "Num_Bahias",
                             "Num_Celdas",
                             "tiene_AG",
                             "Num_Bahias_MC",
                             "Num_Celdas_MC",
                             "Num_Bahias_Reducidas",
                             "ValorReconocido"}) {
    expected.push_back(column);
  }
  EXPECT_EQ(valued.columns(), expected);
  // Other units, then bays and cells of transformers, then control houses.
  EXPECT_EQ(cells(valued, "IUA ajustado"),
            (std::vector<Cell>{Cell("a"), Cell("b"), Cell("e"), Cell("d"), Cell("c")}));
  // Level 5 folds into 4, 7 stays; a letter gives no level; the control house
  // takes the highest level of its substation (10 left out).
  EXPECT_EQ(cells(valued, "NT"), (std::vector<Cell>{Cell(4), Cell(), Cell(7), Cell(10), Cell(4)}));
  // Substation numbers come out as text padded to four digits: 2 becomes "0002".
  EXPECT_EQ(valued.at(2, "IUS"), Cell("0002"));
  EXPECT_EQ(valued.at(4, "IUS"), Cell("0001"));
  // Base values: 1.000 per unit; the control house 2,5 per m² of general area.
  EXPECT_EQ(valued.at(0, "ValorReconocido"), Cell(1000));
  // The catalogue gives this unit an area of 0, so the 75 is worked out by the rule. The value is
  // then 2.5 × 75 = 187.5.
  EXPECT_EQ(valued.at(4, "AreaReconocida"), Cell(75));
  EXPECT_EQ(valued.at(4, "ValorReconocido"), Cell(2.5 * 75));
}

TEST(SubstationUnits, InventoryTransformersOverrideTheListasSheet) {
  SmallRun run;
  run.listas = small_listas(kListedTransformers);
  RunState state = run.state();
  // Runs first and on the same state: the transformers valued here are what value_UC_SE then
  // finds, which is why the returned table can be ignored. Transformer 1 is in both sources, with
  // low side 3 here and 2 in Listas.
  value_transformadores(sheet_of("formato4_UC_transformadores", transformer_columns(),
                                 {{{"IUA ajustado", Cell(1)},
                                   {"Nivel baja 1", Cell(3)},
                                   {"FactorSecundario", Cell(0.6)}}}),
                        state);
  const Table rows =
      sheet_of(kSheet, substation_columns(), {unit("b", "N4S3", {{"UIA Transformador", Cell(1)}})});

  const Table valued = value_UC_SE(rows, state);

  // Level 3 comes from the inventory; the Listas sheet would have given 2.
  EXPECT_EQ(valued.at(0, "NT"), Cell(3));
  EXPECT_EQ(valued.at(0, "Nivel baja 1"), Cell(3));
  // The operator's reported shares, not the computed ones.
  EXPECT_EQ(valued.at(0, "FactorSecundarioVerif"), Cell(0.6));
}

TEST(SubstationUnits, BrafoUnitsComeLastWithTheirResidualValue) {
  SmallRun run;
  // Asset 7 entered in 2000 at substation 3, while the inventory row for it keeps the defaults,
  // 2020 and 1. The differences show that the base asset's data is used.
  run.bra0 = small_bra0({}, {{{"IUA", Cell(7)},
                              {"Año entrada operación", Cell(2000)},
                              {"TipoUC", Cell("Bahia")},
                              {"IUS", Cell(3)}}});
  RunState state = run.state();
  // The BRAFO unit is written first, so the order checked below can only come from the rule moving
  // it.
  const Table rows =
      sheet_of(kSheet, substation_columns(),
               {unit("7", "N4S1",
                     {{"Tipo Inventario", Cell("BRAFO")}, {"Año salida operación", Cell(2020)}}),
                unit("8", "N4S1")});

  const Table valued = value_UC_SE(rows, state);

  EXPECT_EQ(cells(valued, "IUA ajustado"), (std::vector<Cell>{Cell("8"), Cell("7")}));
  // Substation 3 of the base asset, not the default 1 of the row.
  EXPECT_EQ(valued.at(1, "IUS"), Cell("0003"));
  EXPECT_EQ(valued.at(1, "_cruce_BRA0"), Cell("Ok"));
  // 1000 × CRA 0.94 × (1 − 20 / (35 − 10)).
  ASSERT_TRUE(valued.at(1, "ValorReconocido").is_number());
  // The 20 is the exit year 2020 less the base entry year 2000; the row's own entry year would
  // give an age of 0 and the full 940. The expected value is 188, compared with a tolerance
  // because it is floating-point arithmetic.
  EXPECT_NEAR(valued.at(1, "ValorReconocido").as_double(), 1000 * 0.94 * (1 - 20.0 / 25), 1e-9);
}

TEST(SubstationUnits, BrafoUnitsTakeTheSubstationOfTheAssetFoundWhateverTheyReport) {
  // The cross-reference replaces a BRAFO unit's own "IUS", so a substation the
  // operator wrote as text plays no part.
  SmallRun run;
  run.bra0 = small_bra0({}, {{{"IUA", Cell(7)}, {"TipoUC", Cell("Bahia")}, {"IUS", Cell(3)}}});
  RunState state = run.state();
  // "SE-3" would end the run on a unit of another type, as the next test shows with "SE-1". Here
  // it must be replaced before identifiers are converted.
  const Table rows = sheet_of(kSheet, substation_columns(),
                              {unit("7", "N4S1",
                                    {{"Tipo Inventario", Cell("BRAFO")},
                                     {"Año salida operación", Cell(2020)},
                                     {"IUS", Cell("SE-3")}})});

  const Table valued = value_UC_SE(rows, state);

  ASSERT_EQ(valued.rows(), 1u);
  EXPECT_EQ(valued.at(0, "IUS"), Cell("0003"));
}

TEST(SubstationUnits, MissingInputsEndTheRunNamingWhatIsMissing) {
  // A null pointer means that nothing is dropped in that case. ius goes to the second unit only,
  // and expected is a fragment of the message, not all of it.
  static const struct {
    const char* name;
    const char* drop_column;
    const char* drop_listas_sheet;
    Cell ius;
    const char* expected;
  } cases[] = {
      {"no transformer reference", "UIA Transformador", nullptr, Cell(1),
       "no tiene la columna \"UIA Transformador\""},
      {"no transformer list", nullptr, "f4_UC_trafos", Cell(1),
       "no tiene la hoja \"f4_UC_trafos\""},
      {"substation identifier as text", nullptr, nullptr, Cell("SE-1"),
       "columna \"IUS\", fila 3, el valor \"SE-1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallRun run;
    // The workbook is rebuilt from every sheet but the named one, and put in place before state()
    // is called.
    if (c.drop_listas_sheet) {
      Workbook pruned("LISTAS_prueba.xlsx");
      for (const std::string& sheet : run.listas.sheet_names()) {
        if (sheet != c.drop_listas_sheet) pruned.add(sheet, run.listas.sheet(sheet));
      }
      run.listas = pruned;
    }
    RunState state = run.state();
    // The bad identifier is in the second data row, reported as "fila 3" because the header row
    // counts as the first.
    Table rows = sheet_of(kSheet, substation_columns(),
                          {unit("a", "N4S1"), unit("b", "N4S1", {{"IUS", c.ius}})});
    // sheet_of creates every default column, so a missing one has to be dropped afterwards.
    if (c.drop_column) rows.drop(c.drop_column);
    try {
      // Returning normally is the failure here. ADD_FAILURE records it and lets the loop go on to
      // the remaining cases.
      value_UC_SE(rows, state);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      // Looks for the fragment anywhere in the message, so the wording around it may change; the
      // full text is printed when it is not found.
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace brae::valuation
