// The expected sheets and columns of the four workbooks, and the check that
// refuses a workbook lacking one.
//
// The lists are data, written once here in the order a complete file would hold
// the columns; the check walks them in that order and reports the first sheet at
// fault with every column it lacks, so one correction of the file settles it.
#include "valuation/inventory_schema.hpp"

#include <algorithm>

#include "reference/parameters.hpp"
#include "table/error.hpp"

namespace brae::valuation {
namespace {

using Sheets = std::vector<std::string>;

const std::string kTransformers = "formato4_UC_transformadores";
const std::string kCompensations = "formato5_UC_compensaciones";
const std::string kSubstations = "formato6_UC_SE";
const std::string kLines = "formato7_UC_lineas";
const std::string kLineEquipment = "formato8_UC_eq_linea";
const std::string kSubstationEquipment = "formato9_UC_equipos_SE";
const std::string kControlCentres = "formato10_CC";
const std::string kDistributionTransformers = "formato11_trafos_N1";
const std::string kDistributionNetworks = "formato12_redes_N1";
const std::string kBasicLines = "formato3_basicaLineas";

const Sheets kAllUc = {
    kTransformers,        kCompensations,       kSubstations,    kLines,
    kLineEquipment,       kSubstationEquipment, kControlCentres, kDistributionTransformers,
    kDistributionNetworks};
const Sheets kFormato4To10 = {kTransformers,  kCompensations,       kSubstations,   kLines,
                              kLineEquipment, kSubstationEquipment, kControlCentres};
const Sheets kUcButControlCentres = {kTransformers,
                                     kCompensations,
                                     kSubstations,
                                     kLines,
                                     kLineEquipment,
                                     kSubstationEquipment,
                                     kDistributionTransformers,
                                     kDistributionNetworks};

constexpr std::string_view kInventoryType = "Tipo Inventario";
constexpr std::string_view kExitYear = "Año salida operación";
constexpr std::string_view kLevel = "NT";
constexpr std::int64_t kThreeWindingLevel = 10;

const std::vector<Cell>& valued_types() {
  static const std::vector<Cell> types = {Cell("INVA"), Cell("INVTR"), Cell("BRAFO")};
  return types;
}

}  // namespace

const std::vector<ExpectedColumn>& inventory_uc_columns() {
  using K = ColumnKind;
  static const std::vector<ExpectedColumn> columns = {
      {"Tipo Inventario", K::Text, kAllUc, When::Always},
      {"IUA ajustado", K::WholeNumberOrText, kAllUc, When::SheetValued},
      {"Unidad Constructiva", K::Text, kAllUc, When::SheetValued},
      {"STR construcción", K::Text, kAllUc, When::SheetValued},
      {"Año entrada operación", K::WholeNumber, kAllUc, When::SheetValued},
      {"Año salida operación", K::WholeNumber, kAllUc, When::SheetHasBrafoRows},
      {"ActivoReconocido", K::Number, kAllUc, When::SheetValued},
      {"ActivoReconocidoVerificador", K::Number, kAllUc, When::SheetValued},
      {"RPP", K::Number, kAllUc, When::SheetValued},
      {"Tipo inversión", K::Text, kFormato4To10, When::SheetValued},
      {"Fracción costo", K::Number, kFormato4To10, When::SheetValued},
      {"Porcentaje uso",
       K::Number,
       {kTransformers, kCompensations, kSubstations},
       When::SheetValued},
      {"IUS",
       K::WholeNumber,
       {kTransformers, kCompensations, kSubstations, kSubstationEquipment, kControlCentres},
       When::SheetValued},
      {"Capacidad", K::Number, {kTransformers, kCompensations}, When::SheetValued},
      {"Código transformador", K::Any, {kTransformers}, When::SheetValued},
      {"Relación Transformación", K::Any, {kTransformers}, When::SheetValued},
      {"Potencia baja 1", K::Number, {kTransformers}, When::SheetValued},
      {"Potencia baja 2", K::Number, {kTransformers}, When::SheetValued},
      {"Nivel alta", K::WholeNumber, {kTransformers}, When::SheetValued},
      {"Nivel baja 1", K::WholeNumber, {kTransformers}, When::SheetValued},
      {"Nivel baja 2", K::WholeNumber, {kTransformers}, When::SheetValued},
      {"FactorSecundario", K::Number, {kTransformers}, When::SubstationsValued},
      {"FactorTerciario", K::Number, {kTransformers}, When::SubstationsValued},
      {"UIA Transformador", K::WholeNumberOrText, {kSubstations}, When::SheetValued},
      {"IUL", K::WholeNumberOrText, {kLines, kLineEquipment}, When::SheetValued},
      {"Cantidad", K::Number, {kLines, kLineEquipment}, When::SheetValued},
      {"Numero de conductores", K::Number, {kLines}, When::SheetValued},
      {"CR", K::Number, {kLines}, When::SheetHasBrafoRows},
      {"RPP INVTR", K::Number, {kDistributionNetworks}, When::SheetValued},
      {"Cantidad INVTR", K::Number, {kDistributionNetworks}, When::SheetValued},
      {"Longitud", K::Number, {kDistributionNetworks}, When::WhenPresent},
      {"Cantidad BRAFO", K::Number, {kDistributionNetworks}, When::SheetHasBrafoRows},
  };
  return columns;
}

const std::vector<ExpectedColumn>& inventory_basic_columns() {
  using K = ColumnKind;
  static const std::vector<ExpectedColumn> columns = {
      {"IUL", K::WholeNumberOrText, {kBasicLines}, When::Always},
      {"Tensión de operación", K::Number, {kBasicLines}, When::Always},
      {"Nivel", K::WholeNumber, {kBasicLines}, When::Always},
  };
  return columns;
}

const std::vector<ExpectedColumn>& inventory_join_columns() {
  using K = ColumnKind;
  static const Sheets with_installed_value = {kSubstations,         kLines,
                                              kLineEquipment,       kSubstationEquipment,
                                              kControlCentres,      kDistributionTransformers,
                                              kDistributionNetworks};
  static const std::vector<ExpectedColumn> columns = {
      {"CostoInstalacion", K::Number, {kTransformers, kCompensations}, When::Always},
      {"ValorUnitMVA", K::Number, {kTransformers}, When::Always},
      {"ValorInstalado", K::Text, with_installed_value, When::Always},
      {"Categoria", K::WholeNumber, kAllUc, When::Always},
      {"DescripcionUC",
       K::Text,
       {kTransformers, kCompensations, kSubstations, kLines},
       When::Always},
      {"TipoUC", K::Text, {kSubstations}, When::Always},
      {"Configuracion", K::Text, {kSubstations}, When::Always},
      {"AreaReconocida", K::Number, {kSubstations, kControlCentres}, When::Always},
      {"TipoBahiaCelda", K::Text, {kSubstations}, When::Always},
      {"TipoBahiaCeldaMC", K::Text, {kSubstations}, When::Always},
      {"TipoLinea", K::Text, {kLines}, When::Always},
      {"EsConductor", K::Number, {kLines}, When::Always},
      {"Tensión de operación", K::Number, {kLines}, When::Always},
      {"Nivel", K::WholeNumber, {kLines}, When::Always},
  };
  return columns;
}

const WorkbookSchema& inventory_schema() {
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"inventario", {}, {}};
    for (const std::string& sheet : reference::format_inv())
      s.sheets.push_back({sheet, When::Always});
    s.columns = inventory_basic_columns();
    s.columns.insert(s.columns.end(), inventory_uc_columns().begin(), inventory_uc_columns().end());
    return s;
  }();
  return schema;
}

const WorkbookSchema& bra0_schema() {
  using K = ColumnKind;
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"BRA0", {}, {}};
    for (const std::string& sheet : kFormato4To10)
      s.sheets.push_back({sheet, When::SheetValued});
    s.columns = {
        {"IUA", K::WholeNumberOrText, kFormato4To10, When::SheetValued},
        {"Año entrada operación", K::WholeNumber, kFormato4To10, When::SheetValued},
        {"Tipo Inventario", K::Text, kFormato4To10, When::SheetValued},
        {"Tipo inversión", K::Text, kFormato4To10, When::SheetValued},
        {"IUS",
         K::WholeNumber,
         {kTransformers, kCompensations, kSubstations, kSubstationEquipment, kControlCentres},
         When::SheetValued},
        {"Código transformador", K::Any, {kTransformers}, When::SheetValued},
        {"Capacidad", K::Number, {kTransformers, kCompensations}, When::SheetValued},
        {"Porcentaje uso", K::Number, {kTransformers}, When::SheetValued},
        {"Potencia baja 1", K::Number, {kTransformers}, When::SheetValued},
        {"Potencia baja 2", K::Number, {kTransformers}, When::SheetValued},
        {"Nivel alta", K::WholeNumber, {kTransformers}, When::SheetValued},
        {"Nivel baja 1", K::WholeNumber, {kTransformers}, When::SheetValued},
        {"Nivel baja 2", K::WholeNumber, {kTransformers}, When::SheetValued},
        {"Relación Transformación", K::Any, {kTransformers}, When::SheetValued},
        {"TipoUC", K::Text, {kSubstations}, When::SheetValued},
        {"IUL", K::WholeNumberOrText, {kLines, kLineEquipment}, When::SheetValued},
        {"Factor44", K::Number, {kLines}, When::SheetValued},
    };
    return s;
  }();
  return schema;
}

const WorkbookSchema& listas_schema() {
  using K = ColumnKind;
  static const std::string transformers = "f4_UC_trafos";
  static const std::string control_houses = "CasasControl";
  static const std::string bays = "Bh y Ce en operacion";
  static const WorkbookSchema schema{
      "Listas",
      {{transformers, When::SubstationsValued},
       {control_houses, When::SubstationsValued},
       {bays, When::SubstationsValued}},
      {
          {"IUA", K::WholeNumberOrText, {transformers}, When::SubstationsValued},
          {"NT", K::WholeNumber, {transformers}, When::SubstationsValued},
          {"FactorSecundario", K::Number, {transformers}, When::SubstationsValued},
          {"FactorTerciario", K::Number, {transformers}, When::SubstationsValued},
          {"Nivel alta", K::WholeNumber, {transformers}, When::SubstationsValued},
          {"Nivel baja 1", K::WholeNumber, {transformers}, When::SubstationsValued},
          {"Nivel baja 2", K::WholeNumber, {transformers}, When::SubstationsValued},
          {"TipoNivel", K::Any, {transformers}, When::SubstationsValued},
          {"IUS", K::WholeNumber, {control_houses, bays}, When::SubstationsValued},
          {"Año entrada operación", K::WholeNumber, {control_houses}, When::SubstationsValued},
          {"NT_UC", K::WholeNumber, {bays}, When::SubstationsValued},
          {"Num_Bahias", K::Number, {bays}, When::SubstationsValued},
      }};
  return schema;
}

const WorkbookSchema& reviewed_schema() {
  using K = ColumnKind;
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"inventario revisado", {}, {}};
    Sheets all;
    for (const std::string& sheet : reference::format_inv()) {
      s.sheets.push_back({sheet, When::Always});
      all.push_back(sheet);
    }
    s.columns = {
        // A sheet that dates its assets by their exit year needs their type.
        {"Tipo Inventario", K::Text, all, When::SheetHasExitYear},
        {"Tipo Inventario", K::Text, kUcButControlCentres, When::SheetHasRows},
        {"NT", K::WholeNumber, kUcButControlCentres, When::SheetHasRows},
        // Without these two the sheet is left out of the summary with a warning.
        {"Categoria", K::WholeNumber, kAllUc, When::WhenPresent},
        {"ValorReconocido", K::Number, kAllUc, When::WhenPresent},
        {"Año entrada operación", K::WholeNumber, kAllUc, When::WhenPresent},
        {"Año salida operación", K::WholeNumber, all, When::WhenPresent},
        {"ValorReconocido", K::Number, {kControlCentres}, When::SheetHasRows},
        {"Año entrada operación", K::WholeNumber, {kControlCentres}, When::SheetHasRows},
        {"ValorReconocido", K::Number, {kTransformers}, When::SheetHasLevel10Rows},
        {"Nivel baja 1", K::WholeNumber, {kTransformers, kSubstations}, When::SheetHasLevel10Rows},
        {"Nivel baja 2", K::WholeNumber, {kTransformers, kSubstations}, When::SheetHasLevel10Rows},
        {"FactorSecundarioVerif", K::Number, {kTransformers}, When::SheetHasLevel10Rows},
        {"FactorTerciarioVerif", K::Number, {kTransformers}, When::SheetHasLevel10Rows},
        {"NT_UC", K::WholeNumber, {kSubstations}, When::SheetHasLevel10Rows},
        {"Nivel alta", K::WholeNumber, {kSubstations}, When::SheetHasLevel10Rows},
    };
    return s;
  }();
  return schema;
}

std::vector<std::string> columns_of_sheet(const WorkbookSchema& schema, std::string_view sheet) {
  std::vector<std::string> names;
  for (const ExpectedColumn& expected : schema.columns) {
    const bool listed =
        std::find(expected.sheets.begin(), expected.sheets.end(), sheet) != expected.sheets.end();
    const bool already = std::find(names.begin(), names.end(), expected.column) != names.end();
    if (listed && !already) names.push_back(expected.column);
  }
  return names;
}

namespace {

bool has_type(const Table& table, const std::vector<Cell>& types) {
  return table.has(kInventoryType) && isin(table[kInventoryType], types).any();
}

bool has_rows_to_value(const Workbook& inventory, std::string_view sheet) {
  return inventory.has(sheet) && has_type(inventory.sheet(sheet), valued_types());
}

bool is_inventory_sheet(std::string_view sheet) {
  const auto& sheets = reference::format_inv();
  return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
}

//! Whether the condition holds for a sheet of the checked workbook; `table` is
//! that sheet when the workbook has it.
bool holds(When when, std::string_view sheet, const Table* table, const Workbook& inventory) {
  if (when == When::Always) return true;
  if (when == When::WhenPresent) return false;
  if (when == When::SheetHasRows) return table && table->rows() > 0;
  if (when == When::SheetHasExitYear) return table && table->has(kExitYear);
  if (when == When::SheetHasLevel10Rows) {
    return table && table->has(kLevel) && eq((*table)[kLevel], Cell(kThreeWindingLevel)).any();
  }
  if (is_inventory_sheet(sheet) && !has_rows_to_value(inventory, sheet)) return false;
  switch (when) {
    case When::SheetValued:
      return true;
    case When::SheetHasBrafoRows:
      return has_type(inventory.sheet(sheet), {Cell("BRAFO")});
    case When::SubstationsValued:
      return has_rows_to_value(inventory, kSubstations);
    default:
      return false;
  }
}

std::string workbook_title(const Workbook& workbook, const WorkbookSchema& schema) {
  return "\"" + (workbook.file_name().empty() ? schema.description : workbook.file_name()) + "\"";
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text;
}

}  // namespace

void check_workbook(const Workbook& workbook, const WorkbookSchema& schema,
                    const Workbook& inventory) {
  for (const ExpectedSheet& expected : schema.sheets) {
    const Table* table = workbook.has(expected.sheet) ? &workbook.sheet(expected.sheet) : nullptr;
    if (!table) {
      if (!holds(expected.when, expected.sheet, nullptr, inventory)) continue;
      throw Error("el archivo " + workbook_title(workbook, schema) + " no tiene la hoja \"" +
                  expected.sheet + "\"");
    }
    std::vector<std::string> missing;
    for (const ExpectedColumn& column : schema.columns) {
      const auto& sheets = column.sheets;
      if (std::find(sheets.begin(), sheets.end(), expected.sheet) == sheets.end()) continue;
      if (table->has(column.column)) continue;
      if (std::find(missing.begin(), missing.end(), column.column) != missing.end()) continue;
      if (holds(column.when, expected.sheet, table, inventory)) missing.push_back(column.column);
    }
    if (missing.empty()) continue;
    throw Error("la hoja \"" + expected.sheet + "\" del archivo " +
                workbook_title(workbook, schema) +
                (missing.size() == 1 ? " no tiene la columna " : " no tiene las columnas ") +
                quoted_list(missing));
  }
}

void check_workbook(const Workbook& workbook, const WorkbookSchema& schema) {
  check_workbook(workbook, schema, workbook);
}

}  // namespace brae::valuation
