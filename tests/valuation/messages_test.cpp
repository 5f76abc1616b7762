// What a failing run prints and says: the cleaning warnings of a sheet come
// before the failure of a later step of that sheet, and a group maximum or
// minimum over numbers and texts names the sheet, column, asset and value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "small_operator.hpp"
#include "substation_fixture.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using ::testing::HasSubstr;

// What a failed run leaves behind: the text of the thrown Error, and the output up to the throw.
// They are kept together because a test must show that a warning was printed although the run
// ended in a failure.
struct Failure {
  std::string error;
  std::string lines;
};

// The run of an inventory, with the small operator's reference inputs or those
// of the transformer and substation tests.
Failure failure_of(const Workbook& inventory, bool substations) {
  substation_fixture::SmallRun substation_run;
  ReferenceInputs inputs;
  reference::Catalogues catalogues;
  if (substations) {
    // The fixture's workbooks are copied into shared ones, so the inputs do not point into
    // substation_run.
    inputs = {std::make_shared<const Workbook>(substation_run.bra0),
              std::make_shared<const Workbook>(substation_run.listas)};
    catalogues = substation_run.catalogues;
  } else {
    inputs = {std::make_shared<const Workbook>(small_operator::small_bra0()),
              std::make_shared<const Workbook>()};
    catalogues = small_operator::small_catalogues();
  }
  // Declared outside the try, so that what was printed before the throw can still be read after
  // the catch.
  std::ostringstream out;
  Failure failure;
  try {
    val_inv_BRAE(inventory, inputs, catalogues, out);
    // Reached only when the run returns. It marks the test as failed without stopping it, and the
    // error text stays empty, so the caller's comparison of the message fails as well.
    ADD_FAILURE() << "the run must fail";
  } catch (const Error& error) {
    failure.error = error.what();
  }
  failure.lines = out.str();
  return failure;
}

// The row counts data rows from 0, while the messages count spreadsheet rows with the header as
// row 1: row 1 here is "fila 3" there.
void set_cell(Workbook& inventory, const char* sheet, std::size_t row, const char* column,
              const Cell& value) {
  inventory.sheet(sheet).cells(column)[row] = value;
}

TEST(Messages, CleaningWarningsComeBeforeTheFailureOfALaterStep) {
  static const struct {
    const char* what;
    bool substations;
    std::function<void(Workbook&)> edit;
    // The first case edits only "RPP"; its warning on "Longitud" comes from a text the small
    // inventory already holds.
    const char* warning;  // the sheet's cleaning line, printed before the failure
    const char* message;
  } cases[] = {
      {"a text RPP of a BRAFO row", false,
       [](Workbook& w) { set_cell(w, "formato12_redes_N1", 1, "RPP", Cell("alto")); },
       "Advertencia: 1 valores no numéricos encontrados en la columna Longitud, de la hoja "
       "formato12_redes_N1.",
       "en la hoja \"formato12_redes_N1\", columna \"RPP\", fila 3, el valor \"alto\" no es un "
       "número"},
      {"a text ActivoReconocido", false,
       [](Workbook& w) {
         // The two texts play different parts: this one ends the run, while the one in "Cantidad"
         // is cleaned with a warning. Without the second there would be no warning whose order
         // could be checked.
         set_cell(w, "formato8_UC_eq_linea", 0, "ActivoReconocido", Cell("sí"));
         set_cell(w, "formato8_UC_eq_linea", 0, "Cantidad", Cell("dos"));
       },
       "Advertencia: 1 valores no numéricos encontrados en la columna Cantidad, de la hoja "
       "formato8_UC_eq_linea.",
       "en la hoja \"formato8_UC_eq_linea\", columna \"ActivoReconocido\", fila 2, el valor "
       "\"sí\" no es un número"},
      {"a substation identifier in letters", true,
       [](Workbook& w) {
         set_cell(w, "formato6_UC_SE", 1, "IUS", Cell("SE-1"));
         set_cell(w, "formato6_UC_SE", 1, "Porcentaje uso", Cell("todo"));
       },
       "Advertencia: 1 valores no numéricos encontrados en la columna Porcentaje uso, de la hoja "
       "formato6_UC_SE.",
       "en la hoja \"formato6_UC_SE\", columna \"IUS\", fila 3, el valor \"SE-1\" no es un "
       "identificador de subestación (un número)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook inventory = c.substations ? substation_fixture::inventory_with_transformers_and_units()
                                       : small_operator::small_inventory();
    c.edit(inventory);
    const Failure failure = failure_of(inventory, c.substations);
    // The message is compared whole, the printed lines only by substring, since progress lines
    // stand around the warning.
    EXPECT_EQ(failure.error, c.message);
    EXPECT_THAT(failure.lines, HasSubstr(c.warning));
  }
}

TEST(Messages, AGroupMaximumOrMinimumOverNumbersAndTextsNamesTheCell) {
  static const struct {
    const char* what;
    std::function<void(Workbook&)> edit;
    const char* message;
  } cases[] = {
      {"a transformer's low level given as a text: the level of its bay",
       [](Workbook& w) {
         // The edit is made on the transformer sheet, but the error names "NT" of formato6_UC_SE,
         // because the bay takes its level from the transformer.
         set_cell(w, "formato4_UC_transformadores", 0, "Nivel baja 1", Cell("3"));
       },
       "en la hoja \"formato6_UC_SE\", columna \"NT\", activo \"bahía\", el valor \"3\" es un "
       "texto "
       "entre los números de su grupo, y no se puede tomar el máximo de números y textos juntos"},
      {"a control house's year given as a text",
       [](Workbook& w) {
         // A second control house of the same substation, of a year as a number.
         Table& units = w.sheet("formato6_UC_SE");
         std::vector<Cell> house;
         // Copies row 1 cell by cell, before its year is turned into a text below. The copy thus
         // keeps the year as a number, and the group holds one number and one text; copied
         // afterwards, both would be texts.
         for (std::size_t c = 0; c < units.width(); ++c)
           house.push_back(units.column(c)[1]);
         units.add_row(house);
         // The added row is at index 3. Its own identifier makes it a second asset, so the message
         // can tell "casa" from it.
         units.cells("IUA ajustado")[3] = Cell("casa 2");
         units.cells("Año entrada operación")[1] = Cell("2015");
       },
       "en la hoja \"formato6_UC_SE\", columna \"Año entrada operación\", activo \"casa\", el "
       "valor \"2015\" es un texto entre los números de su grupo, y no se puede tomar el mínimo "
       "de números y textos juntos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook inventory = substation_fixture::inventory_with_transformers_and_units();
    c.edit(inventory);
    EXPECT_EQ(failure_of(inventory, true).error, c.message);
  }
}

}  // namespace
}  // namespace brae::valuation
