// The expected sheets and columns of the four workbooks: complete workbooks
// built from the lists pass, and each kind of gap is refused with a message
// naming the file, sheet and column.
#include "reference/inventory_schema.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "error_of.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"

namespace brae::reference {
namespace {

//! A workbook holding every sheet of the schema with every column listed for
//! it, and one row of the given type on each sheet.
Workbook complete(const WorkbookSchema& schema, const char* type, const char* file) {
  // The name given here is what the messages quote as the file; some tests pass an empty one to
  // see what is quoted then.
  Workbook workbook(file);
  for (const ExpectedSheet& expected : schema.sheets) {
    Table table(expected.sheet, columns_of_sheet(schema, expected.sheet));
    // A sheet for which no columns are listed stays without rows.
    if (table.width() > 0) {
      std::vector<Cell> row(table.width());
      // The other cells of the row stay empty. A test that depends on another value, such as "NT",
      // has to set it itself.
      if (table.has("Tipo Inventario")) row[table.position("Tipo Inventario")] = Cell(type);
      table.add_row(std::move(row));
    }
    workbook.add(expected.sheet, std::move(table));
  }
  return workbook;
}

TEST(InventorySchema, ListsCoverTheSheets) {
  const auto& uc = inventory_uc_columns();
  // Gives the sheets listed for a column, or an empty list when the column is not in the schema,
  // so an unlisted column fails the comparisons below instead of reading past the end.
  const auto carried_by = [&](const char* column) {
    auto it = std::find_if(uc.begin(), uc.end(),
                           [&](const ExpectedColumn& c) { return c.column == column; });
    return it == uc.end() ? std::vector<std::string>{} : it->sheets;
  };
  EXPECT_EQ(carried_by("RPP").size(), 9u);
  EXPECT_EQ(carried_by("Fracción costo").size(), 7u);
  EXPECT_EQ(carried_by("UIA Transformador"), (std::vector<std::string>{"formato6_UC_SE"}));
  EXPECT_EQ(inventory_schema().sheets.size(), 11u);
  // This sheet has no "Tipo Inventario", so complete() gives it a row of empty cells.
  EXPECT_EQ(columns_of_sheet(inventory_schema(), "formato3_basicaLineas"),
            (std::vector<std::string>{"IUL", "Tensión de operación", "Nivel"}));
  const auto compensations = columns_of_sheet(inventory_schema(), "formato5_UC_compensaciones");
  EXPECT_EQ(compensations.front(), "Tipo Inventario");
  // Compensations must carry "Porcentaje uso" and must not be asked for "Cantidad"; the two checks
  // together keep both from drifting.
  EXPECT_NE(std::find(compensations.begin(), compensations.end(), "Porcentaje uso"),
            compensations.end());
  EXPECT_EQ(std::find(compensations.begin(), compensations.end(), "Cantidad"), compensations.end());
  // No column the joins add is asked of the input.
  for (const ExpectedColumn& added : inventory_join_columns()) {
    for (const std::string& sheet : added.sheets) {
      const auto listed = columns_of_sheet(inventory_schema(), sheet);
      EXPECT_EQ(std::find(listed.begin(), listed.end(), added.column), listed.end())
          << sheet << " " << added.column;
    }
  }
}

TEST(InventorySchema, CompleteWorkbooksPass) {
  // BRAFO is the type whose rows also need the exit year, so this inventory asks for more than an
  // INVA one. It is passed on to the BRA0 and Listas checks because its rows decide what those two
  // must hold.
  const Workbook inventory = complete(inventory_schema(), "BRAFO", "OR_BRAE.xlsx");
  EXPECT_NO_THROW(check_workbook(inventory, inventory_schema()));
  EXPECT_NO_THROW(
      check_workbook(complete(bra0_schema(), "INVA", "BRA0.xlsx"), bra0_schema(), inventory));
  EXPECT_NO_THROW(
      check_workbook(complete(listas_schema(), "INVA", "Listas.xlsx"), listas_schema(), inventory));
  EXPECT_NO_THROW(
      check_workbook(complete(reviewed_schema(), "INVA", "OR_revisado.xlsx"), reviewed_schema()));
}

TEST(InventorySchema, GapsAreNamed) {
  const Workbook full = complete(inventory_schema(), "BRAFO", "OR_BRAE.xlsx");
  // In the second case the columns are dropped as "CR", "IUL", "Cantidad" but reported as "IUL",
  // "Cantidad" and "CR": the message does not follow the order of the drops. An INVTR sheet passes
  // without the exit year and a BRAFO one does not. A CRIFO sheet passes even without "RPP", since
  // its rows are not valued. "Longitud" may be missing from formato12_redes_N1 even when its row
  // is INVA.
  static const struct {
    const char* sheet;
    std::vector<std::string> drop;
    const char* type;  // on the sheet's row, after the drop
    const char* message;
  } cases[] = {
      {"formato5_UC_compensaciones",
       {"Porcentaje uso"},
       "INVA",
       "la hoja \"formato5_UC_compensaciones\" del archivo \"OR_BRAE.xlsx\" no tiene la "
       "columna \"Porcentaje uso\""},
      {"formato7_UC_lineas",
       {"CR", "IUL", "Cantidad"},
       "BRAFO",
       "la hoja \"formato7_UC_lineas\" del archivo \"OR_BRAE.xlsx\" no tiene las columnas "
       "\"IUL\", \"Cantidad\" y \"CR\""},
      // Only BRAFO rows need the exit year.
      {"formato9_UC_equipos_SE", {"Año salida operación"}, "INVTR", ""},
      {"formato9_UC_equipos_SE",
       {"Año salida operación"},
       "BRAFO",
       "la hoja \"formato9_UC_equipos_SE\" del archivo \"OR_BRAE.xlsx\" no tiene la columna "
       "\"Año salida operación\""},
      // A sheet without rows to value is read no further than its types.
      {"formato5_UC_compensaciones", {"Porcentaje uso", "RPP"}, "CRIFO", ""},
      {"formato12_redes_N1",
       {"Tipo Inventario"},
       "",
       "la hoja \"formato12_redes_N1\" del archivo \"OR_BRAE.xlsx\" no tiene la columna "
       "\"Tipo Inventario\""},
      {"formato12_redes_N1", {"Longitud"}, "INVA", ""},
      {"formato3_basicaLineas",
       {"Nivel"},
       "",
       "la hoja \"formato3_basicaLineas\" del archivo \"OR_BRAE.xlsx\" no tiene la columna "
       "\"Nivel\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " / " + c.type);
    // Each case works on its own copy, so the columns dropped for one do not show up as gaps in
    // the next.
    Workbook inventory = full;
    Table& sheet = inventory.sheet(c.sheet);
    for (const std::string& column : c.drop)
      sheet.drop(column);
    // Setting a column that is absent would add it, and so undo the drop in the case that removes
    // "Tipo Inventario". The guard also leaves alone formato3_basicaLineas, which has no such
    // column.
    if (sheet.has("Tipo Inventario")) sheet.set("Tipo Inventario", Cell(c.type));
    EXPECT_EQ(error_of([&] { check_workbook(inventory, inventory_schema()); }), c.message);
  }

  // Built by copying every sheet but one. The message for a missing sheet names the sheet and file
  // and lists none of its columns.
  Workbook without_sheet("OR_BRAE.xlsx");
  for (const std::string& name : full.sheet_names()) {
    if (name != "formato8_UC_eq_linea") without_sheet.add(name, full.sheet(name));
  }
  EXPECT_EQ(error_of([&] { check_workbook(without_sheet, inventory_schema()); }),
            "el archivo \"OR_BRAE.xlsx\" no tiene la hoja \"formato8_UC_eq_linea\"");
}

TEST(InventorySchema, ReferenceInputsAreCheckedAgainstTheInventory) {
  Workbook inventory = complete(inventory_schema(), "INVA", "OR_BRAE.xlsx");
  // With an empty workbook name, the messages fall back to "BRA0" and "Listas", without an
  // extension.
  Workbook bra0 = complete(bra0_schema(), "INVA", "");
  Workbook listas = complete(listas_schema(), "INVA", "");
  bra0.sheet("formato7_UC_lineas").drop("Factor44");
  listas.sheet("Bh y Ce en operacion").drop("Num_Bahias");
  // The gap in BRA0 counts because the inventory's own line sheet has an INVA row, which is
  // valued.
  EXPECT_EQ(error_of([&] { check_workbook(bra0, bra0_schema(), inventory); }),
            "la hoja \"formato7_UC_lineas\" del archivo \"BRA0\" no tiene la columna "
            "\"Factor44\"");
  EXPECT_EQ(error_of([&] { check_workbook(listas, listas_schema(), inventory); }),
            "la hoja \"Bh y Ce en operacion\" del archivo \"Listas\" no tiene la columna "
            "\"Num_Bahias\"");
  // Sheets without rows to value ask nothing of the reference inputs.
  inventory.sheet("formato7_UC_lineas").set("Tipo Inventario", Cell("CRIFO"));
  // An empty type counts as nothing to value, just as CRIFO does. With the line sheet also set to
  // CRIFO, neither gap in the reference workbooks matters any more, though both are still there.
  inventory.sheet("formato6_UC_SE").set("Tipo Inventario", Cell());
  EXPECT_NO_THROW(check_workbook(bra0, bra0_schema(), inventory));
  EXPECT_NO_THROW(check_workbook(listas, listas_schema(), inventory));
  // ... and the transformer factors are needed only for the substation rule.
  inventory.sheet("formato4_UC_transformadores").drop("FactorSecundario");
  // The transformer sheet still has an INVA row here, yet the missing factor is accepted, because
  // the substation sheet has nothing to value.
  EXPECT_NO_THROW(check_workbook(inventory, inventory_schema()));
  // One valued substation row is enough to make a column of another sheet, the transformers',
  // required.
  inventory.sheet("formato6_UC_SE").set("Tipo Inventario", Cell("INVTR"));
  EXPECT_NE(
      error_of([&] { check_workbook(inventory, inventory_schema()); }).find("\"FactorSecundario\""),
      std::string::npos);
}

// What a setup check sees: the sheets and columns a reference workbook lacks,
// each with the step that reads it; without an inventory, everything some
// inventory would need.
TEST(InventorySchema, MissingItemsOfAReferenceWorkbookNameTheStepThatReadsThem) {
  Workbook listas = complete(listas_schema(), "INVA", "Listas.xlsx");
  EXPECT_TRUE(missing_items(listas, listas_schema()).empty());
  // Holds two of the three Listas sheets, one of them short of a column, so both kinds of gap
  // appear at once: a missing column and a missing sheet.
  Workbook pruned("Listas.xlsx");
  pruned.add("f4_UC_trafos", listas.sheet("f4_UC_trafos"));
  pruned.sheet("f4_UC_trafos").drop("TipoNivel");
  pruned.add("Bh y Ce en operacion", listas.sheet("Bh y Ce en operacion"));
  const std::vector<MissingItem> missing = missing_items(pruned, listas_schema());
  // Stops the test when the count differs, since the lines below index into the list.
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].sheet, "f4_UC_trafos");
  EXPECT_EQ(missing[0].column, "TipoNivel");
  EXPECT_EQ(missing[0].needed_by,
            "dar su nivel a las bahías y celdas de transformadores de la hoja \"formato6_UC_SE\" "
            "(módulo 1)");
  EXPECT_EQ(missing[1].sheet, "CasasControl");
  // An empty column means that the whole sheet is missing. It is reported once, not once per
  // column.
  EXPECT_EQ(missing[1].column, "");
  EXPECT_EQ(missing[1].needed_by,
            "el área de las casas de control de la hoja \"formato6_UC_SE\" (módulo 1)");

  // With an inventory whose substation sheet has nothing to value, Listas is not read.
  Workbook inventory = complete(inventory_schema(), "INVA", "OR_BRAE.xlsx");
  inventory.sheet("formato6_UC_SE").set("Tipo Inventario", Cell("CRIFO"));
  // The same workbook has two gaps without an inventory and none with this one: given an
  // inventory, a gap counts only if some row there needs it.
  EXPECT_TRUE(missing_items(pruned, listas_schema(), &inventory).empty());

  // A BRA0 given where Listas goes lacks every Listas sheet.
  const Workbook bra0 = complete(bra0_schema(), "INVA", "BRA0.xlsx");
  // One item for each sheet that Listas should have: f4_UC_trafos, Bh y Ce en operacion and
  // CasasControl.
  EXPECT_EQ(missing_items(bra0, listas_schema()).size(), 3u);
  Workbook without_factor = bra0;
  without_factor.sheet("formato7_UC_lineas").drop("Factor44");
  const std::vector<MissingItem> bra0_missing = missing_items(without_factor, bra0_schema());
  // No inventory is given, so the column counts as needed although nothing shows that any line has
  // to be valued.
  ASSERT_EQ(bra0_missing.size(), 1u);
  EXPECT_EQ(bra0_missing[0].needed_by,
            "el cruce BRAFO de la hoja \"formato7_UC_lineas\" (módulo 1)");
}

// The BRA0's columns are those the cross-reference takes.
TEST(InventorySchema, TheBra0CarriesWhatTheCrossReferenceTakes) {
  for (const char* sheet : {"formato4_UC_transformadores", "formato7_UC_lineas", "formato10_CC"}) {
    SCOPED_TRACE(sheet);
    // The schema must list these four first and then the cross-reference columns, in the same
    // order. A column added to the cross-reference has to appear in the BRA0 schema as well, or
    // this comparison fails.
    std::vector<std::string> expected = {"IUA", "Año entrada operación", "Tipo Inventario",
                                         "Tipo inversión"};
    // cross_reference_columns gives a null pointer for a sheet without a cross-reference, as the
    // check after the loop shows, so this may be dereferenced only for sheets that have one.
    const std::vector<std::string>& taken = *cross_reference_columns(sheet);
    expected.insert(expected.end(), taken.begin(), taken.end());
    EXPECT_EQ(columns_of_sheet(bra0_schema(), sheet), expected);
  }
  EXPECT_EQ(cross_reference_columns("formato12_redes_N1"), nullptr);
  // The key column comes first, followed by what the cost lookup adds for this sheet.
  EXPECT_EQ(catalogue_columns(std::string_view("formato8_UC_eq_linea")),
            (std::vector<std::string>{"Unidad Constructiva", "ValorInstalado", "Categoria"}));
}

TEST(InventorySchema, ReviewedWorkbook) {
  const Workbook full = complete(reviewed_schema(), "INVA", "OR_revisado.xlsx");
  Workbook reviewed = full;
  // Empty sheets need no columns at all.
  for (const std::string& name : reference::format_inv())
    reviewed.add(name, Table(name));
  // These tables have neither rows nor columns, so not even "Tipo Inventario" is asked of them.
  EXPECT_NO_THROW(check_workbook(reviewed, reviewed_schema()));

  // Starts again from the complete workbook, so the gaps of one step do not carry over into the
  // next.
  reviewed = full;
  reviewed.sheet("formato4_UC_transformadores").drop("FactorTerciarioVerif");
  // Accepted because complete() leaves "NT" empty. Once it is set to 10 below, the same missing
  // factor is refused.
  EXPECT_NO_THROW(check_workbook(reviewed, reviewed_schema()));
  reviewed.sheet("formato4_UC_transformadores").set("NT", Cell(10));
  EXPECT_NE(error_of([&] {
              check_workbook(reviewed, reviewed_schema());
            }).find("\"FactorTerciarioVerif\""),
            std::string::npos);

  reviewed = full;
  reviewed.sheet("formato9_UC_equipos_SE").drop("Categoria");  // warned by the summary only
  EXPECT_NO_THROW(check_workbook(reviewed, reviewed_schema()));
  // Starts without columns; setting the year gives the table one row. The sheet is then no longer
  // empty, and is refused for want of its type column.
  Table basic("formato2_basicaSE");
  basic.set("Año salida operación", Column{Cell(2020)});
  reviewed.add("formato2_basicaSE", basic);
  EXPECT_EQ(error_of([&] { check_workbook(reviewed, reviewed_schema()); }),
            "la hoja \"formato2_basicaSE\" del archivo \"OR_revisado.xlsx\" no tiene la columna "
            "\"Tipo Inventario\"");
}

}  // namespace
}  // namespace brae::reference
