// A small operator for the run and end-to-end tests: an adjusted inventory of
// the eleven sheets (rows to value on the five simple sheets, none on the
// transformer, substation, line and control-centre sheets), its BRA0, an empty
// Listas workbook and two small catalogues, in memory or as files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reference/catalogues.hpp"
#include "test_tables.hpp"

namespace brae::small_operator {

using testing_tables::make_table;

// Column order shared by the in-memory table and the header of the written files. catalogue_table
// fills cells by fixed index (0, 1, 2, 4 and 5) and write_catalogues places its separators by
// count, so a column inserted here means changing both.
inline const std::vector<std::string>& catalogue_columns() {
  static const std::vector<std::string> columns = {
      "Unidad Constructiva", "ValorInstalado", "CostoInstalacion", "ValorUnitMVA",
      "Categoria",           "DescripcionUC",  "TipoUC",           "Configuracion",
      "AreaReconocida",      "TipoBahiaCelda", "TipoBahiaCeldaMC", "TipoLinea",
      "EsConductor"};
  return columns;
}

// Chapter 14: UC code, installed value (as written), installation cost, category.
inline const std::vector<std::vector<std::string>>& catalogue14_rows() {
  // Each row is four strings, in the order given above. Installed values use a dot for thousands
  // and a comma for decimals ("1.500,25"), and stay text. Costs use a decimal point, because
  // catalogue_table parses them with std::stod.
  static const std::vector<std::vector<std::string>> rows = {
      {"N2C1", "", "80", "2"},
      {"N3C2", "", "120.5", "2"},
      {"N2Q1", "1.500,25", "", "9"},
      {"N3E1", "2.000", "", "5"},
      {"N4E7", "12.345.678,9", "", "5"},
      {"N1T1", "4.100", "", "11"},
      {"N1R1", "900", "", "12"},
      // A unit of category 0, whose useful life is 0.
      {"N1T0", "1.000", "", "0"},
  };
  return rows;
}

// Same four-field layout as chapter 14. N4E7 is in both chapters with different values
// (12.345.678,9 there, 9.000.000 here), so a valued unit of that code shows which chapter supplied
// its price.
inline const std::vector<std::vector<std::string>>& catalogue15_rows() {
  static const std::vector<std::vector<std::string>> rows = {{"N4E7", "9.000.000", "", "5"}};
  return rows;
}

// Widens the four-field rows to the full set of columns. Each row needs its four strings, since
// they are read by index without a size check.
inline Table catalogue_table(const std::string& name,
                             const std::vector<std::vector<std::string>>& rows) {
  Table table(name, catalogue_columns());
  for (const auto& r : rows) {
    // Sized to all the columns up front, so those not assigned below stay as default, empty cells.
    std::vector<Cell> cells(catalogue_columns().size());
    cells[0] = Cell(r[0]);
    // Kept as text, so that code reading the table has to interpret the dots and the comma itself;
    // an empty field becomes an empty cell, not empty text.
    cells[1] = r[1].empty() ? Cell() : Cell(r[1]);
    // The emptiness check must come first: std::stod throws when there is no number to parse.
    // "120.5" becomes the number 120.5.
    cells[2] = r[2].empty() ? Cell() : Cell(std::stod(r[2]));
    // No check for an empty field here, so every row must carry a category; "0" is a valid one.
    cells[4] = Cell(std::stoi(r[3]));
    cells[5] = Cell("UC " + r[0]);
    table.add_row(cells);
  }
  return table;
}

// Chapter 14 goes first and chapter 15 second, as the members are filled by position. Nothing is
// read from disk.
inline reference::Catalogues small_catalogues() {
  return {catalogue_table("UC_Capitulo14.csv", catalogue14_rows()),
          catalogue_table("UC_Capitulo15.csv", catalogue15_rows())};
}

//! Writes the two catalogues as the semicolon-separated files of a deployment.
inline void write_catalogues(const std::filesystem::path& folder) {
  // Creates missing parent folders too and accepts a folder that already exists. It has to run
  // before the streams open, since std::ofstream does not create folders.
  std::filesystem::create_directories(folder);
  // Opening a file replaces its former content. The stream is local to the lambda, so each file is
  // flushed and closed before the next one is written.
  const auto write = [&](const char* file, const std::vector<std::vector<std::string>>& rows) {
    std::ofstream out(folder / file);
    for (std::size_t i = 0; i < catalogue_columns().size(); ++i) {
      // The separator goes before each name but the first, so the thirteen names take twelve
      // semicolons and none trails.
      out << (i ? ";" : "") << catalogue_columns()[i];
    }
    out << "\n";
    // The data lines must match the twelve separators of the header: five before the description
    // and seven after it. The double one after the cost leaves "ValorUnitMVA" empty. Values go out
    // as written in the rows, without the conversions of catalogue_table.
    for (const auto& r : rows)
      out << r[0] << ";" << r[1] << ";" << r[2] << ";;" << r[3] << ";UC " << r[0] << ";;;;;;;\n";
  };
  // The names come from the reference constants, so the files follow them if they change.
  write(reference::kCatalogue14File, catalogue14_rows());
  write(reference::kCatalogue15File, catalogue15_rows());
}

// Its declared parameter types let the nested braces used below turn into rows of Cell. The values
// of a row follow the order of its columns.
inline Table sheet(const std::string& name, const std::vector<std::string>& columns,
                   const std::vector<std::vector<Cell>>& rows) {
  return make_table(name, columns, rows);
}

// Builds a new workbook on each call, so a test can alter its copy without affecting others.
// Identifiers tie the sheets together and to small_bra0, so changing one here can break a match
// there.
inline Workbook small_inventory() {
  Workbook wb("OPERADOR_inventario.xlsx");
  // Substations 1 and 2 are the ones that the "IUS" columns of the compensation and substation
  // equipment sheets refer to.
  wb.add("formato2_basicaSE",
         sheet("formato2_basicaSE", {"IUS", "Nombre", "Tipo Inventario"},
               {{1, "SE Norte", "INVA"}, {2, "SE Sur", Cell()}, {3, "SE Este", "Otro"}}));
  wb.add("formato3_basicaLineas",
         sheet("formato3_basicaLineas", {"IUL", "Tensión de operación", "Nivel", "Tipo Inventario"},
               {{12, 13.2, 2, "INVA"}, {13, 34.5, 3, Cell()}}));
  // No rows of the three types: a type that differs in case or spaces does not count.
  wb.add("formato4_UC_transformadores",
         sheet("formato4_UC_transformadores", {"Tipo Inventario", "IUA ajustado"},
               {{"inva", 1}, {" INVA", 2}, {"BRAFO ", 3}, {Cell(), 4}}));
  // Fourteen columns; the rows below are positional, so a column added here needs a value in each
  // of them.
  const std::vector<std::string> compensaciones = {"Tipo Inventario",
                                                   "IUA ajustado",
                                                   "Unidad Constructiva",
                                                   "STR construcción",
                                                   "Año entrada operación",
                                                   "Año salida operación",
                                                   "ActivoReconocido",
                                                   "ActivoReconocidoVerificador",
                                                   "RPP",
                                                   "Tipo inversión",
                                                   "Fracción costo",
                                                   "Porcentaje uso",
                                                   "IUS",
                                                   "Capacidad"};
  // BRAFO unit 9001 also exists in small_bra0 with other values (entry year 2005 against 2012,
  // capacity 7.5 against 5), so a result shows which source it used. The CRIFO row shares its code
  // with the INVTR one and differs in type, identifier and entry year.
  wb.add("formato5_UC_compensaciones",
         sheet("formato5_UC_compensaciones", compensaciones,
               {{"INVTR", 501, "N2C1", Cell(), 2020, Cell(), 1, 1, 0, "I", 100, 50, 1, 10},
                {"BRAFO", 9001, "N3C2", Cell(), 2012, 2021, 1, 1, 0.1, "II", 100, 80, 2, 5},
                {"CRIFO", 502, "N2C1", Cell(), 2015, Cell(), 1, 1, 0, "I", 100, 50, 1, 10}}));
  // A sheet with columns and no rows at all, unlike the line and control-centre sheets, which have
  // one row that is not to be valued.
  wb.add("formato6_UC_SE", sheet("formato6_UC_SE", {"Tipo Inventario", "IUA ajustado"}, {}));
  wb.add("formato7_UC_lineas",
         sheet("formato7_UC_lineas", {"Tipo Inventario", "IUA ajustado"}, {{"CRIFO", 7}}));
  // Ends in "IUL" and "Cantidad": this equipment belongs to a line, not to a substation, and is
  // counted in units.
  const std::vector<std::string> eq_linea = {"Tipo Inventario",
                                             "IUA ajustado",
                                             "Unidad Constructiva",
                                             "STR construcción",
                                             "Año entrada operación",
                                             "Año salida operación",
                                             "ActivoReconocido",
                                             "ActivoReconocidoVerificador",
                                             "RPP",
                                             "Tipo inversión",
                                             "Fracción costo",
                                             "IUL",
                                             "Cantidad"};
  // The identifier "L-1" is text, while the other sheets use numbers, so identifiers cannot be
  // assumed numeric.
  wb.add("formato8_UC_eq_linea",
         sheet("formato8_UC_eq_linea", eq_linea,
               {{"INVA", "L-1", "N2Q1", Cell(), 2019, Cell(), 1, 1, 0, "I", 100, 12, 2}}));
  const std::vector<std::string> equipos = {"Tipo Inventario",
                                            "IUA ajustado",
                                            "Unidad Constructiva",
                                            "STR construcción",
                                            "Año entrada operación",
                                            "Año salida operación",
                                            "ActivoReconocido",
                                            "ActivoReconocidoVerificador",
                                            "RPP",
                                            "Tipo inversión",
                                            "Fracción costo",
                                            "IUS"};
  // N4E7 is the code priced in both chapters, here with half the cost fraction and a share of 0.2
  // in "RPP". The three BRAFO rows differ in identifier: 9002 is in small_bra0, one is blank, and
  // 901 repeats the INVA unit above and is not in small_bra0.
  wb.add("formato9_UC_equipos_SE",
         sheet("formato9_UC_equipos_SE", equipos,
               {{"INVA", 901, "N3E1", Cell(), 2020, Cell(), 1, 1, 0, "I", 100, 1},
                {"INVA", 902, "N4E7", "*S*", 2021, Cell(), 1, 1, 0.2, "I", 50, 1},
                {"BRAFO", 9002, "N3E1", Cell(), 2011, 2022, 1, 1, 0, "I", 100, 1},
                {"BRAFO", Cell(), "N3E1", Cell(), 2011, 2022, 1, 1, 0, "I", 100, 1},
                {"BRAFO", 901, "N3E1", Cell(), 2011, 2023, 1, 1, 0, "I", 100, 1}}));
  wb.add("formato10_CC", sheet("formato10_CC", {"Tipo Inventario"}, {{Cell()}}));
  const std::vector<std::string> trafos = {"Tipo Inventario",
                                           "IUA ajustado",
                                           "Unidad Constructiva",
                                           "STR construcción",
                                           "Año entrada operación",
                                           "Año salida operación",
                                           "ActivoReconocido",
                                           "ActivoReconocidoVerificador",
                                           "RPP"};
  // small_bra0 has no sheet for these transformers, so BRAFO unit 1102 has no base asset there.
  wb.add("formato11_trafos_N1", sheet("formato11_trafos_N1", trafos,
                                      {{"INVA", 1101, "N1T1", Cell(), 2020, Cell(), 1, 1, 0.25},
                                       {"BRAFO", 1102, "N1T1", Cell(), 2001, 2019, 1, 1, 0}}));
  const std::vector<std::string> redes = {"Tipo Inventario",
                                          "IUA ajustado",
                                          "Unidad Constructiva",
                                          "STR construcción",
                                          "Año entrada operación",
                                          "Año salida operación",
                                          "ActivoReconocido",
                                          "ActivoReconocidoVerificador",
                                          "RPP",
                                          "RPP INVTR",
                                          "Cantidad INVTR",
                                          "Cantidad BRAFO",
                                          "Longitud"};
  // The INVA row fills only the INVTR quantity (3) and the BRAFO row only its own (2). "n/d" puts
  // text in a length column that is otherwise numeric.
  wb.add("formato12_redes_N1",
         sheet("formato12_redes_N1", redes,
               {{"INVA", 1201, "N1R1", Cell(), 2020, Cell(), 1, 1, 0.5, 0.2, 3, Cell(), 1.5},
                {"BRAFO", 1202, "N1R1", Cell(), 2010, 2020, 1, 1, 0, Cell(), Cell(), 2, "n/d"}}));
  return wb;
}

// The base inventory that BRAFO units are matched against, with sheets 5, 8 and 9 only. Its
// identifier column is "IUA", not the "IUA ajustado" of the inventory.
inline Workbook small_bra0() {
  Workbook bra0("BRA0_OPERADOR.xlsx");
  const std::vector<std::string> common = {"IUA", "Año entrada operación", "Tipo Inventario",
                                           "Tipo inversión"};
  // Appends a sheet's own columns after the four common ones, so each row starts with identifier,
  // entry year, type and kind of investment.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> columns = common;
    columns.insert(columns.end(), extra.begin(), extra.end());
    return columns;
  };
  bra0.add("formato5_UC_compensaciones",
           sheet("formato5_UC_compensaciones", with({"IUS", "Capacidad"}),
                 {{9001, 2005, "INVA", "IV", 2, 7.5}}));
  // Present but without assets: the sheet can be found, and no identifier matches in it.
  bra0.add("formato8_UC_eq_linea", sheet("formato8_UC_eq_linea", with({"IUL"}), {}));
  // 9002.0 is a floating-point number where the inventory has the integer 9002, so the match has
  // to hold across both forms. The second asset has no identifier, like one of the BRAFO rows.
  bra0.add("formato9_UC_equipos_SE",
           sheet("formato9_UC_equipos_SE", with({"IUS"}),
                 {{9002.0, 2003, "INVA", "I", 1}, {Cell(), 2018, "INVA", "I", 1}}));
  return bra0;
}

}  // namespace brae::small_operator
