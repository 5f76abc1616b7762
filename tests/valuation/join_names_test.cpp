// The joins of the valuation that can make more rows than a sheet holds are
// refused by their name, with the sheet and workbook of each side: the BRAFO
// cross-reference with the BRA0 and with the sheet's own INVA and INVTR rows,
// and the catalogue lookup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "small_operator.hpp"
#include "table/error.hpp"
#include "valuation/valuation.hpp"

namespace brae::valuation {
namespace {

using ::testing::HasSubstr;

constexpr const char* kSheet = "formato9_UC_equipos_SE";
// 1025 rows on each side of one key: 1,050,625 rows, more than a sheet holds.
constexpr int kRepeats = 1025;

Table unit_rows(const char* type, int count, const Cell& identifier) {
  Table rows = small_operator::small_inventory().sheet(kSheet);
  Table many(kSheet, rows.columns());
  for (int i = 0; i < count; ++i)
    many.add_row({type, identifier, "N3E1", Cell(), 2011, 2022, 1, 1, 0, "I", 100, 1});
  return many;
}

TEST(JoinNames, AJoinTooLongForASheetIsRefusedByItsNameAndWorkbooks) {
  struct Case {
    const char* join;
    Table sheet;
    Table bra0_sheet;
    bool catalogue_repeats_the_code;
    std::vector<const char*> named;
  };
  Table bra0_repeats(kSheet, small_operator::small_bra0().sheet(kSheet).columns());
  for (int i = 0; i < kRepeats; ++i)
    bra0_repeats.add_row({"REP", 2003, "INVA", "I", 1});
  Table both_types = unit_rows("BRAFO", kRepeats, Cell("REP"));
  both_types = stack(both_types, unit_rows("INVA", kRepeats, Cell("REP")));
  const Case cases[] = {
      {"BRA0",
       unit_rows("BRAFO", kRepeats, Cell("REP")),
       bra0_repeats,
       false,
       {"el cruce con el BRA0 de la hoja \"formato9_UC_equipos_SE\" del archivo "
        "\"OPERADOR_inventario.xlsx\" por \"IUA ajustado\" daría 1050625 filas",
        "y en 1025 de la hoja \"formato9_UC_equipos_SE\" del libro BRA0 (\"BRA0_OPERADOR.xlsx\")"}},
      {"INVA and INVTR rows",
       both_types,
       small_operator::small_bra0().sheet(kSheet),
       false,
       {"el cruce con las filas INVA e INVTR de la hoja \"formato9_UC_equipos_SE\" del archivo "
        "\"OPERADOR_inventario.xlsx\" por \"IUA ajustado\" daría 1050625 filas",
        "y en 1025 de la hoja \"formato9_UC_equipos_SE\" del archivo "
        "\"OPERADOR_inventario.xlsx\""}},
      {"catalogue",
       unit_rows("INVA", kRepeats, Cell(7)),
       small_operator::small_bra0().sheet(kSheet),
       true,
       {"el cruce con el catálogo de UC de la hoja \"formato9_UC_equipos_SE\" del archivo "
        "\"OPERADOR_inventario.xlsx\" por \"capítulo\", \"Unidad Constructiva\" daría 1050625 "
        "filas",
        "los valores \"14\", \"N3E1\" están en 1025 filas de la hoja y en 1025 de "
        "\"UC_Capitulo14.csv\" o \"UC_Capitulo15.csv\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.join);
    Workbook inventory = small_operator::small_inventory();
    inventory.sheet(kSheet) = c.sheet;
    Workbook bra0 = small_operator::small_bra0();
    bra0.sheet(kSheet) = c.bra0_sheet;
    ReferenceInputs inputs{std::make_shared<const Workbook>(bra0),
                           std::make_shared<const Workbook>()};
    reference::Catalogues catalogues = small_operator::small_catalogues();
    if (c.catalogue_repeats_the_code) {
      Table& chapter14 = catalogues.UC_cap14_df;
      std::vector<std::size_t> rows(chapter14.rows());
      for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = r;
      const std::size_t code = rows_where(eq(chapter14["Unidad Constructiva"], Cell("N3E1")))[0];
      rows.insert(rows.end(), kRepeats - 1, code);
      chapter14 = chapter14.take(rows);
    }
    std::ostringstream out;
    try {
      val_inv_BRAE(inventory, inputs, catalogues, out);
      ADD_FAILURE() << "the run must fail";
    } catch (const Error& error) {
      for (const char* part : c.named)
        EXPECT_THAT(error.what(), HasSubstr(part));
    }
  }
}

}  // namespace
}  // namespace brae::valuation
