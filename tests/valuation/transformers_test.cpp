// The power transformer rule: level, kind, winding shares, value, the BRAFO
// residual value and the run's transformer table.
#include <gtest/gtest.h>

#include "substation_fixture.hpp"
#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/transformer_levels.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::Row;
using substation_fixture::sheet_of;
using substation_fixture::SmallRun;
using substation_fixture::transformer_columns;
using testing_tables::cells;

constexpr const char* kSheet = "formato4_UC_transformadores";

// A second low side at level 2 or above makes the transformer "Tridevanado" with level 10, even
// when the high side is 6. Otherwise the level is that of the first low side, or 0 if there is
// none, and a high side of 5 gives the kind "STN".
TEST(TransformerLevels, LevelKindAndSharesFollowTheWindings) {
  // The shares are each low-side power over their sum: 30 and 10 give 30/40 = 0.75 and 10/40 =
  // 0.25. With both powers 0 there is no quotient, and the cells are empty. Levels held as text do
  // not count: high "5" gives no "STN", and second low side "3" leaves the level at 2.
  static const struct {
    const char* name;
    Cell high, low1, low2, power1, power2;
    Cell nt;
    Cell kind;
    Cell secondary, tertiary;
  } cases[] = {
      {"two windings", Cell(4), Cell(2), Cell(), Cell(20), Cell(0), Cell(2), Cell(), Cell(1.0),
       Cell(0.0)},
      {"three windings", Cell(4), Cell(3), Cell(2), Cell(30), Cell(10), Cell(10),
       Cell("Tridevanado"), Cell(0.75), Cell(0.25)},
      {"fed from level 5", Cell(5), Cell(4), Cell(), Cell(1), Cell(1), Cell(4), Cell("STN"),
       Cell(0.5), Cell(0.5)},
      {"second low side at level 1", Cell(5), Cell(4), Cell(1), Cell(1), Cell(1), Cell(4),
       Cell("STN"), Cell(0.5), Cell(0.5)},
      {"three windings fed from level 6", Cell(6), Cell(3), Cell(4.0), Cell(1), Cell(3), Cell(10),
       Cell("Tridevanado"), Cell(0.25), Cell(0.75)},
      {"no low-side levels", Cell(4), Cell(), Cell(), Cell(1), Cell(0), Cell(0), Cell(), Cell(1.0),
       Cell(0.0)},
      {"levels as text", Cell("5"), Cell(2), Cell("3"), Cell(1), Cell(0), Cell(2), Cell(),
       Cell(1.0), Cell(0.0)},
      {"no low-side power", Cell(4), Cell(2), Cell(), Cell(0), Cell(0), Cell(2), Cell(), Cell(),
       Cell()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's values are given as column defaults, and the single empty row takes them all.
    Table df = sheet_of(kSheet,
                        {{"Nivel alta", c.high},
                         {"Nivel baja 1", c.low1},
                         {"Nivel baja 2", c.low2},
                         {"Potencia baja 1", c.power1},
                         {"Potencia baja 2", c.power2}},
                        {{}});
    // The three steps write their columns into the same table, which is read only after the last
    // one.
    set_transformer_level(df);
    set_transformer_kind(df);
    set_winding_shares(df);
    EXPECT_EQ(df.at(0, "NT"), c.nt);
    EXPECT_EQ(df.at(0, "TipoNivel"), c.kind);
    EXPECT_EQ(df.at(0, "FactorSecundarioVerif"), c.secondary);
    EXPECT_EQ(df.at(0, "FactorTerciarioVerif"), c.tertiary);
  }
}

// "NT" stands first here, so a column that was dropped and added again would show up in the wrong
// place.
TEST(TransformerLevels, ColumnsTheSheetAlreadyHasAreOverwrittenInPlace) {
  Table df = sheet_of(kSheet,
                      {{"NT", Cell(7)},
                       {"Nivel alta", Cell(4)},
                       {"Nivel baja 1", Cell(2)},
                       {"Nivel baja 2", Cell()},
                       {"TipoNivel", Cell("STN")}},
                      {{}});
  set_transformer_level(df);
  set_transformer_kind(df);
  EXPECT_EQ(df.columns(), (std::vector<std::string>{"NT", "Nivel alta", "Nivel baja 1",
                                                    "Nivel baja 2", "TipoNivel"}));
  EXPECT_EQ(df.at(0, "NT"), Cell(2));
  // A high side of 4 with one low side has no kind, so the old "STN" must be cleared, not left
  // behind.
  EXPECT_EQ(df.at(0, "TipoNivel"), Cell());
}

// The installed value is 150 in each case, and the factors scale only the recognised value. Use is
// a percentage and RPP a fraction to take away: 150 × 0.5 × (1 − 0.2) = 60. A verifier of 0 brings
// the result to 0.
TEST(TransformerRule, ValueIsInstallationCostPlusCostPerMvaScaledByTheFactors) {
  static const struct {
    const char* name;
    Cell verifier, use, rpp;
    double expected;
  } cases[] = {
      {"full recognition", Cell(1), Cell(100), Cell(0), 150},
      {"half use and RPP 0.2", Cell(1), Cell(50), Cell(0.2), 60},
      {"not recognised", Cell(0), Cell(100), Cell(0), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmallRun run;
    RunState state = run.state();
    const Table rows = sheet_of(kSheet, transformer_columns(),
                                {{{"IUA ajustado", Cell(1)},
                                  {"ActivoReconocidoVerificador", c.verifier},
                                  {"Porcentaje uso", c.use},
                                  {"RPP", c.rpp}}});
    const Table valued = value_transformadores(rows, state);
    EXPECT_EQ(valued.at(0, "ValorInstalado"), Cell(150));
    // as_double is called only once the cell is known to hold a number. A failed ASSERT leaves the
    // whole test, so later cases would not run.
    ASSERT_TRUE(valued.at(0, "ValorReconocido").is_number());
    EXPECT_NEAR(valued.at(0, "ValorReconocido").as_double(), c.expected, 1e-9);
  }
}

// The expected columns are those of the input in their order, followed by the ones the rule adds,
// so inserting or moving an added column breaks this test.
TEST(TransformerRule, ValuedSheetHasItsColumnsInOrderAndBecomesTheRunsTransformerTable) {
  SmallRun run;
  // The BRA0 row shares identifier 9 with the BRAFO row below and supplies its entry year and
  // second low side. It is put in place before the state is taken from the run.
  run.bra0 = substation_fixture::small_bra0(
      {{{"IUA", Cell(9)}, {"Año entrada operación", Cell(2000)}, {"Nivel baja 2", Cell(3)}}});
  RunState state = run.state();
  // The BRAFO row is given first so that the reordering can be seen in the result.
  const Table rows = sheet_of(kSheet, transformer_columns(),
                              {{{"IUA ajustado", Cell(9)},
                                {"Tipo Inventario", Cell("BRAFO")},
                                {"Año salida operación", Cell(2020)}},
                               {{"IUA ajustado", Cell(1)}, {"Tipo Inventario", Cell("INVTR")}}});

  const Table valued = value_transformadores(rows, state);

  std::vector<std::string> expected;
  for (const auto& [column, value] : transformer_columns())
    expected.push_back(column);
  for (const char* column :
       {"Año entrada operación BRAFO", "_cruce_BRA0", "_cruce_BRAE", "CostoInstalacion",
        "ValorUnitMVA", "Categoria", "DescripcionUC", "FactorValorReconocido", "NT_UC", "NT",
        "TipoNivel", "FactorSecundarioVerif", "FactorTerciarioVerif", "ValorInstalado", "ARcal",
        "CRAcal", "VUcal", "ValorReconocido"}) {
    expected.push_back(column);
  }
  EXPECT_EQ(valued.columns(), expected);
  // INVA and INVTR rows first; the BRAFO row takes the BRA0's second low side.
  EXPECT_EQ(cells(valued, "IUA ajustado"), (std::vector<Cell>{Cell("1"), Cell("9")}));
  // Row "9" gets level 10 from the BRA0's second low side at 3; row "1" keeps the level of its
  // single low side.
  EXPECT_EQ(cells(valued, "NT"), (std::vector<Cell>{Cell(2), Cell(10)}));
  EXPECT_EQ(cells(valued, "TipoNivel"), (std::vector<Cell>{Cell(), Cell("Tridevanado")}));
  // Residual value: installation cost 100 × CRA 0.94 × (1 − 20 / (35 − 10)).
  ASSERT_TRUE(valued.at(1, "ValorReconocido").is_number());
  // In service from 2000 to 2020 makes 20 years, so 1 − 20/25 = 0.2 and the value is 100 × 0.94 ×
  // 0.2 = 18.8. The tolerance absorbs floating-point rounding.
  EXPECT_NEAR(valued.at(1, "ValorReconocido").as_double(), 100 * 0.94 * (1 - 20.0 / 25), 1e-9);
  ASSERT_TRUE(state.BRAE_tf.has_value());
  // The table left in the state must match the returned one in columns and cells, since later
  // rules of the same run read it from there. The optional is checked first because reading an
  // empty one is undefined.
  testing_tables::expect_same_content(*state.BRAE_tf, valued);
}

}  // namespace
}  // namespace brae::valuation
