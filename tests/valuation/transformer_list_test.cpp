// The transformer list: built from the Listas sheet "f4_UC_trafos" and the INVA
// and INVTR rows of the valued transformer sheet, unique on its identifier.
#include "valuation/transformer_list.hpp"

#include <gtest/gtest.h>

#include "substation_fixture.hpp"
#include "table/error.hpp"

namespace brae::valuation {
namespace {

using substation_fixture::Defaults;
using substation_fixture::listas_transformer_columns;
using substation_fixture::sheet_of;
using testing_tables::cells;

// The valued transformer sheet as the list reads it.
const Defaults& valued_transformer_columns() {
  // A test row names only the cells that matter to it and takes the rest from these defaults, so a
  // row giving just an identifier is an INVA transformer of level 10. The reported shares (0.75
  // and 0.25) differ on purpose from the Verif shares (0.5 and 0.5), so an assertion can tell
  // which pair the list took.
  static const Defaults columns = {
      {"Tipo Inventario", Cell("INVA")},
      {"IUA ajustado", Cell()},
      {"Nivel alta", Cell(4)},
      {"Nivel baja 1", Cell(3)},
      {"Nivel baja 2", Cell(2)},
      {"FactorSecundario", Cell(0.75)},
      {"FactorTerciario", Cell(0.25)},
      {"NT", Cell(10)},
      {"TipoNivel", Cell("Tridevanado")},
      {"FactorSecundarioVerif", Cell(0.5)},
      {"FactorTerciarioVerif", Cell(0.5)},
      {"ValorReconocido", Cell(1)},
  };
  return columns;
}

// Identifiers are compared as text after whole fractions lose their decimals: 123 in the Listas
// and 123.0 in the inventory both become "123" and collide. The inventory row is kept and the
// Listas row goes, which leaves "200" first and "123" last.
TEST(TransformerList, InventoryTransformerWinsOverTheListasRowOfTheSameIdentifier) {
  const Table listas = sheet_of("f4_UC_trafos", listas_transformer_columns(),
                                {{{"IUA", Cell(123)}}, {{"IUA", Cell(200)}, {"NT", Cell(3.0)}}});
  const Table valued = sheet_of("formato4_UC_transformadores", valued_transformer_columns(),
                                {{{"IUA ajustado", Cell(123.0)}}});

  const Table list = BRA0_INVTR_tf_list(valued, listas);

  // The identifier leaves under a third name, "UIA Transformador", although the inputs call it
  // "IUA" and "IUA ajustado".
  EXPECT_EQ(list.columns(),
            (std::vector<std::string>{"UIA Transformador", "NT", "FactorSecundarioVerif",
                                      "FactorTerciarioVerif", "Nivel alta", "Nivel baja 1",
                                      "Nivel baja 2", "TipoNivel"}));
  EXPECT_EQ(cells(list, "UIA Transformador"), (std::vector<Cell>{Cell("200"), Cell("123")}));
  EXPECT_EQ(cells(list, "NT"), (std::vector<Cell>{Cell(3), Cell(10)}));
  // The kind is checked apart from the value, because the Listas level went in as the fraction 3.0
  // and must come out whole.
  EXPECT_TRUE(list.at(0, "NT").is_int());
  // The Listas row for 200 has no winding kind to bring, so its cell stays empty instead of
  // borrowing one from the inventory.
  EXPECT_EQ(cells(list, "TipoNivel"), (std::vector<Cell>{Cell(), Cell("Tridevanado")}));
  // The shares the operator reported, not the ones the rule computed.
  EXPECT_EQ(cells(list, "FactorSecundarioVerif"), (std::vector<Cell>{Cell(1), Cell(0.75)}));
  EXPECT_EQ(cells(list, "FactorTerciarioVerif"), (std::vector<Cell>{Cell(0), Cell(0.25)}));
  // Labels are renumbered from 0 after the duplicate is dropped, with no gap where the losing row
  // stood.
  EXPECT_EQ(list.labels(), (std::vector<std::int64_t>{0, 1}));
}

// The third row names no inventory type and so enters as INVA by default. Only the BRAFO row, "7",
// is left out, and the other two keep their order.
TEST(TransformerList, OnlyInvaAndInvtrTransformersEnterTheList) {
  const Table listas = sheet_of("f4_UC_trafos", listas_transformer_columns(), {});
  const Table valued = sheet_of("formato4_UC_transformadores", valued_transformer_columns(),
                                {{{"IUA ajustado", Cell("7")}, {"Tipo Inventario", Cell("BRAFO")}},
                                 {{"IUA ajustado", Cell("8")}, {"Tipo Inventario", Cell("INVTR")}},
                                 {{"IUA ajustado", Cell("9")}}});

  const Table list = BRA0_INVTR_tf_list(valued, listas);

  EXPECT_EQ(cells(list, "UIA Transformador"), (std::vector<Cell>{Cell("8"), Cell("9")}));
}

// Duplicates inside the Listas follow the same text identity, 5 and 5.0 being one transformer. The
// surviving row keeps its own later position and does not move up to the first one's place, so "6"
// comes before "5".
TEST(TransformerList, LaterRowWinsWithinOneSourceAndExtraListasColumnsTravel) {
  // An extra column placed before the identifier shows that the Listas order is kept and that the
  // identifier is renamed where it stands.
  const Defaults listas_columns = {{"Subestación", Cell("SE")}, {"IUA", Cell()}, {"NT", Cell(2)}};
  const Table listas =
      sheet_of("f4_UC_trafos", listas_columns,
               {{{"IUA", Cell(5)}, {"NT", Cell(1)}, {"Subestación", Cell("Norte")}},
                {{"IUA", Cell(6)}},
                {{"IUA", Cell(5.0)}, {"NT", Cell("3")}, {"Subestación", Cell("Sur")}}});
  const Table valued = sheet_of("formato4_UC_transformadores", valued_transformer_columns(),
                                {{{"IUA ajustado", Cell("T-9")}}});

  const Table list = BRA0_INVTR_tf_list(valued, listas);

  // The Listas columns in their order, then the list columns the sheet lacks.
  EXPECT_EQ(list.columns(),
            (std::vector<std::string>{"Subestación", "UIA Transformador", "NT", "Nivel alta",
                                      "Nivel baja 1", "Nivel baja 2", "FactorSecundarioVerif",
                                      "FactorTerciarioVerif", "TipoNivel"}));
  EXPECT_EQ(cells(list, "UIA Transformador"),
            (std::vector<Cell>{Cell("6"), Cell("5"), Cell("T-9")}));
  // "Sur" comes from the later row for 5. The inventory row has no such column to fill from, so
  // its cell is empty.
  EXPECT_EQ(cells(list, "Subestación"), (std::vector<Cell>{Cell("SE"), Cell("Sur"), Cell()}));
  // The level of the surviving row was the text "3"; text that reads as a whole number is
  // converted.
  EXPECT_EQ(cells(list, "NT"), (std::vector<Cell>{Cell(2), Cell(3), Cell(10)}));
}

// An empty identifier is not dropped: it becomes the text "nan" and counts as an identifier like
// the others. For 123 the later row wins, so the level is 3 and the earlier 2.7 leaves no trace.
TEST(TransformerList, WithoutTransformerSheetTheListIsTheListasSheetOnePerIdentifier) {
  const Table listas = sheet_of("f4_UC_trafos", listas_transformer_columns(),
                                {{{"IUA", Cell(123.0)}, {"NT", Cell(2.7)}},
                                 {{"IUA", Cell()}, {"NT", Cell(1)}},
                                 {{"IUA", Cell("A-1")}, {"NT", Cell(4)}},
                                 {{"IUA", Cell(123)}, {"NT", Cell(3)}}});

  const Table list = BRA0_INVTR_tf_list(listas);
  // An inventory with only BRAFO transformers, and no shares, adds nothing.
  const Table only_brafo =
      sheet_of("formato4_UC_transformadores",
               {{"Tipo Inventario", Cell("BRAFO")}, {"IUA ajustado", Cell("123")}}, {{}});

  EXPECT_EQ(cells(list, "UIA Transformador"),
            (std::vector<Cell>{Cell("nan"), Cell("A-1"), Cell("123")}));
  EXPECT_EQ(cells(list, "NT"), (std::vector<Cell>{Cell(1), Cell(4), Cell(3)}));
  // The BRAFO-only sheet lacks the reported share columns, yet this must not fail: with no INVA or
  // INVTR row to add, the result equals that of the call without a transformer sheet.
  testing_tables::expect_same_content(BRA0_INVTR_tf_list(only_brafo, listas), list);
  EXPECT_EQ(list.labels(), (std::vector<std::int64_t>{0, 1, 2}));
}

// The level is truncated, not rounded: 2.7 gives 2. This holds for numeric cells only, since the
// text "2.5" is rejected as an error in the next test.
TEST(TransformerList, AFractionalListasLevelLosesItsFraction) {
  const Table listas = sheet_of("f4_UC_trafos", listas_transformer_columns(),
                                {{{"IUA", Cell(1)}, {"NT", Cell(2.7)}}});
  EXPECT_EQ(cells(BRA0_INVTR_tf_list(listas), "NT"), (std::vector<Cell>{Cell(2)}));
}

// Each case spoils one input and looks for a fragment of the message, so the rest of the wording
// can change without breaking the test.
TEST(TransformerList, UnusableInputsEndTheRunNamingSheetColumnAndRow) {
  static const struct {
    const char* name;
    Cell nt;
    bool drop_shares;
    const char* expected;
  } cases[] = {
      {"empty level", Cell(), false, "hoja \"f4_UC_trafos\", columna \"NT\", fila 3"},
      {"text level", Cell("alto"), false,
       "columna \"NT\", fila 3, el valor \"alto\" no es un número entero"},
      {"fractional text", Cell("2.5"), false, "\"2.5\" no es un número entero"},
      {"no reported shares", Cell(2), true, "no tiene la columna \"FactorSecundario\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first data row is usable and the second carries the level under test. The message counts
    // rows as the sheet shows them, with the header as row 1, hence "fila 3".
    const Table listas = sheet_of("f4_UC_trafos", listas_transformer_columns(),
                                  {{{"IUA", Cell(1)}}, {{"IUA", Cell(2)}, {"NT", c.nt}}});
    Table valued = sheet_of("formato4_UC_transformadores", valued_transformer_columns(),
                            {{{"IUA ajustado", Cell("3")}}});
    // The share column is removed while an INVA row is present, which is what makes its absence an
    // error here.
    if (c.drop_shares) valued.drop("FactorSecundario");
    try {
      BRA0_INVTR_tf_list(valued, listas);
      // Reached only if the call returned. ADD_FAILURE records the failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// The sheet has a row and a level but no "IUA" column, so there is nothing to make the list unique
// on.
TEST(TransformerList, AListasSheetWithoutIdentifierColumnIsAnError) {
  const Table listas = sheet_of("f4_UC_trafos", {{"NT", Cell(2)}}, {{}});
  EXPECT_THROW(BRA0_INVTR_tf_list(listas), Error);
}

}  // namespace
}  // namespace brae::valuation
