// Small inventories for the transformer and substation tests: sheets built from
// a list of columns with default values and rows that override some of them,
// a UC catalogue, a BRA0 and a Listas workbook, and the run state over them.
#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reference/catalogues.hpp"
#include "reference/parameters.hpp"
#include "test_tables.hpp"
#include "valuation/run_state.hpp"

// Its own namespace keeps these helpers apart from those of the other
// valuation tests, which link into the same executable.
namespace brae::substation_fixture {

using testing_tables::cells;

using Defaults = std::vector<std::pair<std::string, Cell>>;
using Row = std::map<std::string, Cell>;

//! A sheet whose columns are the defaults' names, in order; each row takes its
//! own values and the defaults for the rest.
inline Table sheet_of(const std::string& name, const Defaults& defaults,
                      const std::vector<Row>& rows) {
  std::vector<std::string> columns;
  for (const auto& [column, value] : defaults)
    columns.push_back(column);
  Table table(name, columns);
  for (const Row& row : rows) {
    for (const auto& [column, value] : row) {
      EXPECT_NE(std::find(columns.begin(), columns.end(), column), columns.end())
          << "column not in the sheet: " << column;
    }
    std::vector<Cell> cells;
    for (const auto& [column, value] : defaults) {
      auto it = row.find(column);
      cells.push_back(it == row.end() ? value : it->second);
    }
    table.add_row(std::move(cells));
  }
  return table;
}

inline const Defaults& transformer_columns() {
  static const Defaults columns = {
      {"Tipo Inventario", Cell("INVA")},
      {"IUA ajustado", Cell()},
      {"Unidad Constructiva", Cell("N4T1")},
      {"STR construcción", Cell("*A*")},
      {"Año entrada operación", Cell(2020)},
      {"Año salida operación", Cell()},
      {"ActivoReconocido", Cell(1)},
      {"ActivoReconocidoVerificador", Cell(1)},
      {"RPP", Cell(0)},
      {"Tipo inversión", Cell("I")},
      {"Fracción costo", Cell(100)},
      {"Porcentaje uso", Cell(100)},
      {"IUS", Cell(1)},
      {"Capacidad", Cell(5)},
      {"Código transformador", Cell("T1")},
      {"Relación Transformación", Cell("115/34,5")},
      {"Potencia baja 1", Cell(5)},
      {"Potencia baja 2", Cell()},
      {"Nivel alta", Cell(4)},
      {"Nivel baja 1", Cell(2)},
      {"Nivel baja 2", Cell()},
      {"FactorSecundario", Cell(1)},
      {"FactorTerciario", Cell(0)},
  };
  return columns;
}

inline const Defaults& substation_columns() {
  static const Defaults columns = {
      {"Tipo Inventario", Cell("INVA")},
      {"IUA ajustado", Cell()},
      {"Unidad Constructiva", Cell("N4S1")},
      {"STR construcción", Cell("*A*")},
      {"Año entrada operación", Cell(2020)},
      {"Año salida operación", Cell()},
      {"ActivoReconocido", Cell(1)},
      {"ActivoReconocidoVerificador", Cell(1)},
      {"RPP", Cell(0)},
      {"Tipo inversión", Cell("II")},
      {"Fracción costo", Cell(100)},
      {"Porcentaje uso", Cell(100)},
      {"IUS", Cell(1)},
      {"UIA Transformador", Cell()},
  };
  return columns;
}

inline const Defaults& catalogue_columns() {
  static const Defaults columns = {
      {"Unidad Constructiva", Cell()}, {"ValorInstalado", Cell("1.000")},
      {"CostoInstalacion", Cell(100)}, {"ValorUnitMVA", Cell(10)},
      {"Categoria", Cell(3)},          {"DescripcionUC", Cell("unidad")},
      {"TipoUC", Cell("Bahia")},       {"Configuracion", Cell("sencilla")},
      {"AreaReconocida", Cell(0)},     {"TipoBahiaCelda", Cell()},
      {"TipoBahiaCeldaMC", Cell()},    {"TipoLinea", Cell()},
      {"EsConductor", Cell(0)},
  };
  return columns;
}

//! The catalogue of both chapters: transformers, bays and cells of levels 2 and
//! 4, transformer bays and cells, a control house, common modules and a unit of
//! level 5.
inline reference::Catalogues small_catalogues() {
  const std::vector<Row> units = {
      {{"Unidad Constructiva", Cell("N4T1")}, {"Categoria", Cell(1)}, {"TipoUC", Cell("Trafo")}},
      {{"Unidad Constructiva", Cell("N4S1")},
       {"TipoBahiaCelda", Cell("Bahia")},
       {"TipoBahiaCeldaMC", Cell("BahiaMC")}},
      {{"Unidad Constructiva", Cell("N2S1")},
       {"TipoBahiaCelda", Cell("Bahia")},
       {"TipoBahiaCeldaMC", Cell("BahiaMC")}},
      {{"Unidad Constructiva", Cell("N4S2")},
       {"TipoUC", Cell("Celda")},
       {"TipoBahiaCelda", Cell("Celda")},
       {"TipoBahiaCeldaMC", Cell("CeldaMC")}},
      {{"Unidad Constructiva", Cell("N4S3")}, {"TipoUC", Cell("Bahia_Trafo")}},
      {{"Unidad Constructiva", Cell("N2S3")}, {"TipoUC", Cell("Bahia_Trafo")}},
      {{"Unidad Constructiva", Cell("N2S4")}, {"TipoUC", Cell("Celda_Trafo")}},
      {{"Unidad Constructiva", Cell("N0P13")},
       {"TipoUC", Cell("CasaControl")},
       {"ValorInstalado", Cell("2,5")},
       {"Categoria", Cell(6)}},
      {{"Unidad Constructiva", Cell("N4S5")}, {"TipoUC", Cell("Modulo_Comun")}},
      {{"Unidad Constructiva", Cell("N4S6")},
       {"TipoUC", Cell("MC_reducida")},
       {"TipoBahiaCeldaMC", Cell("BahiaReducida")}},
      {{"Unidad Constructiva", Cell("N4S7")}, {"TipoUC", Cell("MC_interior")}},
      {{"Unidad Constructiva", Cell("N5S1")}, {"TipoUC", Cell("Otro")}},
      {{"Unidad Constructiva", Cell("NXS1")}, {"TipoUC", Cell("Otro")}},
  };
  Table catalogue = sheet_of("catálogo", catalogue_columns(), units);
  return {catalogue, catalogue};
}

//! A BRA0 workbook with the transformer and substation sheets.
inline Workbook small_bra0(const std::vector<Row>& transformers = {},
                           const std::vector<Row>& units = {}) {
  Defaults transformer_set = {{"IUA", Cell()}};
  for (const auto& column : transformer_columns()) {
    if (column.first != "IUA ajustado") transformer_set.push_back(column);
  }
  const Defaults unit_set = {{"IUA", Cell()},
                             {"Año entrada operación", Cell(2000)},
                             {"Tipo Inventario", Cell("INVA")},
                             {"Tipo inversión", Cell("II")},
                             {"IUS", Cell(1)},
                             {"TipoUC", Cell()}};
  Workbook bra0("BRA0_prueba.xlsx");
  bra0.add("formato4_UC_transformadores",
           sheet_of("formato4_UC_transformadores", transformer_set, transformers));
  bra0.add("formato6_UC_SE", sheet_of("formato6_UC_SE", unit_set, units));
  return bra0;
}

inline const Defaults& listas_transformer_columns() {
  static const Defaults columns = {
      {"IUA", Cell()},
      {"NT", Cell(2)},
      {"FactorSecundario", Cell(1)},
      {"FactorTerciario", Cell(0)},
      {"Nivel alta", Cell(4)},
      {"Nivel baja 1", Cell(2)},
      {"Nivel baja 2", Cell()},
      {"TipoNivel", Cell()},
  };
  return columns;
}

//! A Listas workbook with its three sheets.
inline Workbook small_listas(const std::vector<Row>& transformers = {},
                             const std::vector<Row>& houses = {},
                             const std::vector<Row>& bays = {}) {
  Workbook listas("LISTAS_prueba.xlsx");
  listas.add("f4_UC_trafos", sheet_of("f4_UC_trafos", listas_transformer_columns(), transformers));
  listas.add(
      "CasasControl",
      sheet_of("CasasControl", {{"IUS", Cell(1)}, {"Año entrada operación", Cell(2000)}}, houses));
  listas.add("Bh y Ce en operacion",
             sheet_of("Bh y Ce en operacion",
                      {{"IUS", Cell(1)}, {"NT_UC", Cell(4)}, {"Num_Bahias", Cell(0)}}, bays));
  return listas;
}

//! The inputs of one run and its state.
struct SmallRun {
  Workbook bra0 = small_bra0();
  Workbook listas = small_listas();
  reference::Catalogues catalogues = small_catalogues();
  std::ostringstream out;

  valuation::RunState state() {
    return valuation::RunState{bra0, listas, catalogues, 2017, std::nullopt, std::nullopt, out};
  }
};

//! A unit of the substation sheet: its identifier and code, and other values.
inline Row unit(const char* id, const char* code, Row values = {}) {
  Row row = {{"IUA ajustado", Cell(id)}, {"Unidad Constructiva", Cell(code)}};
  for (auto& [column, value] : values)
    row[column] = value;
  return row;
}

//! The eleven sheets of an inventory with rows only on the transformer sheet (a
//! transformer 500 of level 3) and the substation sheet (a bay of it, a control
//! house and a unit without type).
inline Workbook inventory_with_transformers_and_units() {
  Workbook dfs("OR_BRAE.xlsx");
  for (const std::string& sheet : reference::format_inv()) {
    dfs.add(sheet, Table(sheet, {"Tipo Inventario", "IUA ajustado", "Unidad Constructiva",
                                 "STR construcción", "Año entrada operación"}));
  }
  dfs.add("formato3_basicaLineas",
          Table("formato3_basicaLineas", {"IUL", "Tensión de operación", "Nivel"}));
  dfs.add("formato4_UC_transformadores",
          sheet_of("formato4_UC_transformadores", transformer_columns(),
                   {{{"IUA ajustado", Cell(500)}, {"Nivel baja 1", Cell(3)}},
                    {{"IUA ajustado", Cell(501)}, {"Tipo Inventario", Cell("CRIFO")}}}));
  dfs.add("formato6_UC_SE",
          sheet_of("formato6_UC_SE", substation_columns(),
                   {unit("bahía", "N4S3", {{"UIA Transformador", Cell(500)}}),
                    unit("casa", "N0P13"), unit("otro", "N4S1", {{"Tipo Inventario", Cell()}})}));
  return dfs;
}

//! The row of `table` whose column holds `value` (the first one).
inline std::size_t row_where(const Table& table, std::string_view column, const Cell& value) {
  const Column& cells = table[column];
  for (std::size_t row = 0; row < cells.size(); ++row) {
    if (cells[row] == value) return row;
  }
  ADD_FAILURE() << "no row with " << column << " = " << plain_text(value);
  return 0;
}

}  // namespace brae::substation_fixture
