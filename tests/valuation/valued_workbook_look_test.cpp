// The valued workbook's look: the format each kind of column shows in, the
// header row set apart on every sheet and nothing else laid out, and the
// description naming every input with its digest.
#include <gtest/gtest.h>

#include "valuation/valued_workbook_look.hpp"

namespace brae::valuation {
namespace {

using xlsx::NumberFormat;

// The format depends on the sheet as well as the column, as the two "Cantidad" cases show. Names
// are matched with their exact case: "valorreconocido" is not recognised and falls back to
// General, as do columns without a format of their own.
TEST(ValuedWorkbookLook, EachKindOfColumnShowsInItsFormat) {
  static const struct {
    const char* sheet;
    const char* column;
    NumberFormat format;
  } cases[] = {
      {"formato4_UC_transformadores", "ValorReconocido", NumberFormat::TwoDecimalsGrouped},
      {"formato4_UC_transformadores", "ValorUnitMVA", NumberFormat::TwoDecimalsGrouped},
      {"formato7_UC_lineas", "CR", NumberFormat::TwoDecimalsGrouped},
      {"formato9_UC_equipos_SE", "ValorInstalado", NumberFormat::TwoDecimalsGrouped},
      {"formato4_UC_transformadores", "FactorTerciarioVerif", NumberFormat::UpToFourDecimals},
      {"formato12_redes_N1", "RPP INVTR", NumberFormat::UpToFourDecimals},
      {"formato5_UC_compensaciones", "Porcentaje uso", NumberFormat::UpToFourDecimals},
      {"formato2_basicaSE", "Año entrada operación", NumberFormat::Whole},
      {"formato6_UC_SE", "Num_Celdas_MC", NumberFormat::Whole},
      {"formato11_trafos_N1", "VUcal", NumberFormat::Whole},
      // A line unit's quantity is a length in kilometres; line equipment's a count.
      {"formato7_UC_lineas", "Cantidad", NumberFormat::UpToFourDecimals},
      {"formato8_UC_eq_linea", "Cantidad", NumberFormat::Whole},
      // Levels, categories, identifiers, flags and measures stay General.
      {"formato6_UC_SE", "NT", NumberFormat::General},
      {"formato6_UC_SE", "Categoria", NumberFormat::General},
      {"formato6_UC_SE", "IUS", NumberFormat::General},
      {"formato6_UC_SE", "ActivoReconocidoVerificador", NumberFormat::General},
      {"formato3_basicaLineas", "Tensión de operación", NumberFormat::General},
      {"formato4_UC_transformadores", "valorreconocido", NumberFormat::General},
  };
  for (const auto& c : cases) {
    // The failure message carries the sheet and column, so a wrong entry can be found without a
    // trace, and the loop goes on to the others.
    EXPECT_EQ(column_format(c.sheet, c.column), c.format) << c.sheet << " / " << c.column;
  }
}

TEST(ValuedWorkbookLook, SetsTheHeaderApartAndNamesEveryInput) {
  // The sheets have columns but no rows: the look is worked out from sheet and column names, so no
  // data is needed.
  Workbook valued;
  valued.add("formato2_basicaSE", Table("formato2_basicaSE", {"IUS", "Año entrada operación"}));
  valued.add("formato7_UC_lineas", Table("formato7_UC_lineas", {"Cantidad", "ValorReconocido"}));
  ReferenceInputs inputs;
  // Each digest repeats its own letter, so a digest printed beside the wrong file would show in
  // the description.
  inputs.bra0_file = {"BRA0_OR.xlsx", std::string(64, 'a')};
  inputs.listas_file = {"Listas_OR.xlsx", std::string(64, 'b')};
  reference::CatalogueIdentity catalogues{"app/aux_files",
                                          {"app/aux_files/UC_Capitulo14.csv", std::string(64, 'c')},
                                          {"app/aux_files/UC_Capitulo15.csv", std::string(64, 'd')},
                                          true};

  // The inventory digest starts with sixteen distinct characters, which shows where it is cut: the
  // description keeps the first twelve, "0123456789ab".
  const xlsx::WriteOptions options = valued_workbook_options(
      valued, {"OR_inventario.xlsx", "0123456789abcdef" + std::string(48, 'e')}, inputs,
      catalogues);
  EXPECT_FALSE(options.row_labels);
  EXPECT_TRUE(options.header_look);
  // The size is asserted because the checks below index the second sheet, and indexing past the
  // end of a vector is undefined.
  ASSERT_EQ(options.sheets.size(), 2u);
  for (const xlsx::SheetLook& look : options.sheets) {
    EXPECT_EQ(look.frozen_rows + look.frozen_columns, 0u) << "no frozen panes";
    EXPECT_FALSE(look.fit_widths) << "no column widths";
  }
  ASSERT_EQ(options.sheets[1].columns.size(), 2u);
  // On the line sheet "Cantidad" is a length, so it takes up to four decimals here and not the
  // whole-number format. The column formats follow the order of the table's columns.
  EXPECT_EQ(options.sheets[1].columns[0].format, NumberFormat::UpToFourDecimals);
  EXPECT_EQ(options.sheets[1].columns[1].format, NumberFormat::TwoDecimalsGrouped);

  // The properties may be absent, so their presence is asserted before they are dereferenced.
  ASSERT_TRUE(options.properties);
  EXPECT_EQ(options.properties->title, "Inventario BRAE valorado");
  // One line per input, in the order inventory, BRA0, Listas, catalogues, joined by line breaks
  // with none at the end. The catalogues are given with their folder but named here by file name
  // alone, and the sample warning comes before them on the same line.
  EXPECT_EQ(options.properties->description,
            "Inventario BRAE: OR_inventario.xlsx (SHA-256 0123456789ab)\n"
            "BRA0: BRA0_OR.xlsx (SHA-256 aaaaaaaaaaaa)\n"
            "Listas: Listas_OR.xlsx (SHA-256 bbbbbbbbbbbb)\n"
            "Catálogos UC: catálogos de muestra: no sirven para una declaración; "
            "UC_Capitulo14.csv (SHA-256 cccccccccccc), UC_Capitulo15.csv (SHA-256 dddddddddddd)");
}

}  // namespace
}  // namespace brae::valuation
