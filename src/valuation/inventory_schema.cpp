// The expected sheets and columns of the four workbooks, and the check that
// refuses a workbook lacking one.
//
// The lists are data, written once here in the order a complete file would hold
// the columns; the check walks them in that order and reports the first sheet at
// fault with every column it lacks, so one correction of the file settles it.
#include "valuation/inventory_schema.hpp"

#include <algorithm>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

using Sheets = std::vector<std::string>;

// The schema functions that use these lists copy them on their first call, so that call has to
// come after this file's globals are built, not from another global's initialiser. The check only
// searches this list, so the order of its names changes no result.
const Sheets kAllUc = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaLineas,
                       kHojaEqLinea,         kHojaEquiposSE,      kHojaCC,   kHojaTrafosN1,
                       kHojaRedesN1};
// kAllUc without its last two sheets. bra0_schema also walks this list to build its sheets, so the
// order here decides which faulty BRA0 sheet is reported first.
const Sheets kFormato4To10 = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaLineas,
                              kHojaEqLinea,         kHojaEquiposSE,      kHojaCC};
// kAllUc without kHojaCC, for which reviewed_schema has entries of its own.
const Sheets kUcButControlCentres = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE,
                                     kHojaLineas,          kHojaEqLinea,        kHojaEquiposSE,
                                     kHojaTrafosN1,        kHojaRedesN1};

// One row of any of these types makes its sheet a sheet to value; a sheet with only other types is
// excused from its SheetValued columns.
const std::vector<Cell>& valued_types() {
  static const std::vector<Cell> types = {Cell(kINVA), Cell(kINVTR), Cell(kBRAFO)};
  return types;
}

}  // namespace

// kTipoInventario is asked for Always because has_type reads it to decide the other conditions.
// Were it conditional too, a sheet without it would seem to have nothing to value and would pass.
// A sheet that lacks it is therefore reported for that column alone, even when others are missing.
const std::vector<ExpectedColumn>& inventory_uc_columns() {
  using K = ColumnKind;
  // The condition of an entry is tested for each of its sheets apart. With BRAFO rows in
  // kHojaLineas only, kAnoSalida and kCR are required there, while kHojaCC may lack kAnoSalida.
  // kLongitud is WhenPresent, so its absence is never reported.
  static const std::vector<ExpectedColumn> columns = {
      {kTipoInventario, K::Text, kAllUc, When::Always},
      {kIUAAjustado, K::WholeNumberOrText, kAllUc, When::SheetValued},
      {kUnidadConstructiva, K::Text, kAllUc, When::SheetValued},
      {kSTRConstruccion, K::Text, kAllUc, When::SheetValued},
      {kAnoEntrada, K::WholeNumber, kAllUc, When::SheetValued},
      {kAnoSalida, K::WholeNumber, kAllUc, When::SheetHasBrafoRows},
      {kActivoReconocido, K::Number, kAllUc, When::SheetValued},
      {kActivoReconocidoVerificador, K::Number, kAllUc, When::SheetValued},
      {kRPP, K::Number, kAllUc, When::SheetValued},
      {kTipoInversion, K::Text, kFormato4To10, When::SheetValued},
      {kFraccionCosto, K::Number, kFormato4To10, When::SheetValued},
      {kPorcentajeUso,
       K::Number,
       {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE},
       When::SheetValued},
      {kIUS,
       K::WholeNumber,
       {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaEquiposSE, kHojaCC},
       When::SheetValued},
      {kCapacidad, K::Number, {kHojaTransformadores, kHojaCompensaciones}, When::SheetValued},
      {kCodigoTransformador, K::Any, {kHojaTransformadores}, When::SheetValued},
      {kRelacionTransformacion, K::Any, {kHojaTransformadores}, When::SheetValued},
      {kPotenciaBaja1, K::Number, {kHojaTransformadores}, When::SheetValued},
      {kPotenciaBaja2, K::Number, {kHojaTransformadores}, When::SheetValued},
      {kNivelAlta, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
      {kNivelBaja1, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
      {kNivelBaja2, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
      {kFactorSecundario, K::Number, {kHojaTransformadores}, When::SubstationsValued},
      {kFactorTerciario, K::Number, {kHojaTransformadores}, When::SubstationsValued},
      {kUIATransformador, K::WholeNumberOrText, {kHojaUCSE}, When::SheetValued},
      {kIUL, K::WholeNumberOrText, {kHojaLineas, kHojaEqLinea}, When::SheetValued},
      {kCantidad, K::Number, {kHojaLineas, kHojaEqLinea}, When::SheetValued},
      {kNumeroConductores, K::Number, {kHojaLineas}, When::SheetValued},
      {kCR, K::Number, {kHojaLineas}, When::SheetHasBrafoRows},
      {kRPPINVTR, K::Number, {kHojaRedesN1}, When::SheetValued},
      {kCantidadINVTR, K::Number, {kHojaRedesN1}, When::SheetValued},
      {kLongitud, K::Number, {kHojaRedesN1}, When::WhenPresent},
      {kCantidadBRAFO, K::Number, {kHojaRedesN1}, When::SheetHasBrafoRows},
  };
  return columns;
}

// Always makes these three columns required even when no line unit is to be valued. The unit lists
// do not name this sheet, so columns_of_sheet on inventory_schema gives it exactly these columns,
// in this order.
const std::vector<ExpectedColumn>& inventory_basic_columns() {
  using K = ColumnKind;
  static const std::vector<ExpectedColumn> columns = {
      {kIUL, K::WholeNumberOrText, {kHojaBasicaLineas}, When::Always},
      {kTensionOperacion, K::Number, {kHojaBasicaLineas}, When::Always},
      {kNivel, K::WholeNumber, {kHojaBasicaLineas}, When::Always},
  };
  return columns;
}

// inventory_schema leaves this list out, so check_workbook does not ask an inventory as read for
// these columns. Adding an entry here does not make a workbook be refused.
const std::vector<ExpectedColumn>& inventory_join_columns() {
  using K = ColumnKind;
  // The two unit sheets left out here, transformers and compensations, have kCostoInstalacion in
  // the list below instead.
  static const Sheets with_installed_value = {
      kHojaUCSE, kHojaLineas, kHojaEqLinea, kHojaEquiposSE, kHojaCC, kHojaTrafosN1, kHojaRedesN1};
  static const std::vector<ExpectedColumn> columns = {
      {kCostoInstalacion, K::Number, {kHojaTransformadores, kHojaCompensaciones}, When::Always},
      {kValorUnitMVA, K::Number, {kHojaTransformadores}, When::Always},
      {kValorInstalado, K::Text, with_installed_value, When::Always},
      {kCategoria, K::WholeNumber, kAllUc, When::Always},
      {kDescripcionUC,
       K::Text,
       {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaLineas},
       When::Always},
      {kTipoUC, K::Text, {kHojaUCSE}, When::Always},
      {kConfiguracion, K::Text, {kHojaUCSE}, When::Always},
      {kAreaReconocida, K::Number, {kHojaUCSE, kHojaCC}, When::Always},
      {kTipoBahiaCelda, K::Text, {kHojaUCSE}, When::Always},
      {kTipoBahiaCeldaMC, K::Text, {kHojaUCSE}, When::Always},
      {kTipoLinea, K::Text, {kHojaLineas}, When::Always},
      {kEsConductor, K::Number, {kHojaLineas}, When::Always},
      {kTensionOperacion, K::Number, {kHojaLineas}, When::Always},
      {kNivel, K::WholeNumber, {kHojaLineas}, When::Always},
  };
  return columns;
}

// Built once, on the first call, and shared by reference afterwards. Each sheet of format_inv is
// Always, so an inventory without one of them is refused even if that sheet would have had no rows
// to value.
const WorkbookSchema& inventory_schema() {
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"inventario", {}, {}};
    for (const std::string& sheet : reference::format_inv())
      s.sheets.push_back({sheet, When::Always});
    s.columns = inventory_basic_columns();
    // Both calls return the same static vector, which is what makes begin and end a valid pair; a
    // function returning a fresh copy could not be used this way.
    s.columns.insert(s.columns.end(), inventory_uc_columns().begin(), inventory_uc_columns().end());
    return s;
  }();
  return schema;
}

// SheetValued is decided by the inventory's sheet of the same name, not by the rows of BRA0. If
// the inventory has rows to value in kHojaLineas only, BRA0 needs that sheet and its columns, and
// may lack the other six. This schema therefore goes with the three-argument check_workbook.
const WorkbookSchema& bra0_schema() {
  using K = ColumnKind;
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"BRA0", {}, {}};
    for (const std::string& sheet : kFormato4To10)
      s.sheets.push_back({sheet, When::SheetValued});
    s.columns = {
        {kIUA, K::WholeNumberOrText, kFormato4To10, When::SheetValued},
        {kAnoEntrada, K::WholeNumber, kFormato4To10, When::SheetValued},
        {kTipoInventario, K::Text, kFormato4To10, When::SheetValued},
        {kTipoInversion, K::Text, kFormato4To10, When::SheetValued},
        {kIUS,
         K::WholeNumber,
         {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaEquiposSE, kHojaCC},
         When::SheetValued},
        {kCodigoTransformador, K::Any, {kHojaTransformadores}, When::SheetValued},
        {kCapacidad, K::Number, {kHojaTransformadores, kHojaCompensaciones}, When::SheetValued},
        {kPorcentajeUso, K::Number, {kHojaTransformadores}, When::SheetValued},
        {kPotenciaBaja1, K::Number, {kHojaTransformadores}, When::SheetValued},
        {kPotenciaBaja2, K::Number, {kHojaTransformadores}, When::SheetValued},
        {kNivelAlta, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
        {kNivelBaja1, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
        {kNivelBaja2, K::WholeNumber, {kHojaTransformadores}, When::SheetValued},
        {kRelacionTransformacion, K::Any, {kHojaTransformadores}, When::SheetValued},
        {kTipoUC, K::Text, {kHojaUCSE}, When::SheetValued},
        {kIUL, K::WholeNumberOrText, {kHojaLineas, kHojaEqLinea}, When::SheetValued},
        {kFactor44, K::Number, {kHojaLineas}, When::SheetValued},
    };
    return s;
  }();
  return schema;
}

// Sheets and columns share one condition, so nothing in the Listas workbook is required unless
// kHojaUCSE of the inventory has rows to value. Without such rows, even a sheet that is present
// but lacks columns is accepted.
const WorkbookSchema& listas_schema() {
  using K = ColumnKind;
  static const std::string transformers = kListasTransformers;
  static const std::string control_houses = kListasControlHouses;
  static const std::string bays = kListasBaysInOperation;
  static const WorkbookSchema schema{
      "Listas",
      {{transformers, When::SubstationsValued},
       {control_houses, When::SubstationsValued},
       {bays, When::SubstationsValued}},
      {
          {kIUA, K::WholeNumberOrText, {transformers}, When::SubstationsValued},
          {kNT, K::WholeNumber, {transformers}, When::SubstationsValued},
          {kFactorSecundario, K::Number, {transformers}, When::SubstationsValued},
          {kFactorTerciario, K::Number, {transformers}, When::SubstationsValued},
          {kNivelAlta, K::WholeNumber, {transformers}, When::SubstationsValued},
          {kNivelBaja1, K::WholeNumber, {transformers}, When::SubstationsValued},
          {kNivelBaja2, K::WholeNumber, {transformers}, When::SubstationsValued},
          {kTipoNivel, K::Any, {transformers}, When::SubstationsValued},
          {kIUS, K::WholeNumber, {control_houses, bays}, When::SubstationsValued},
          {kAnoEntrada, K::WholeNumber, {control_houses}, When::SubstationsValued},
          {kNT_UC, K::WholeNumber, {bays}, When::SubstationsValued},
          {kNumBahias, K::Number, {bays}, When::SubstationsValued},
      }};
  return schema;
}

// The conditions used here look only at the reviewed sheet itself, never at the inventory, so both
// forms of check_workbook give the same answer for this schema.
const WorkbookSchema& reviewed_schema() {
  using K = ColumnKind;
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"inventario revisado", {}, {}};
    // Takes in the format_inv sheets that kAllUc leaves out, because an exit year can call for
    // kTipoInventario on any of them.
    Sheets all;
    for (const std::string& sheet : reference::format_inv()) {
      s.sheets.push_back({sheet, When::Always});
      all.push_back(sheet);
    }
    // A column may be listed several times with different conditions, and is required as soon as
    // one of them holds. For transformers kValorReconocido is optional through kAllUc, but becomes
    // required once a row has level kThreeWindingLevel.
    s.columns = {
        // A sheet that dates its assets by their exit year needs their type.
        {kTipoInventario, K::Text, all, When::SheetHasExitYear},
        {kTipoInventario, K::Text, kUcButControlCentres, When::SheetHasRows},
        {kNT, K::WholeNumber, kUcButControlCentres, When::SheetHasRows},
        // Without these two the sheet is left out of the summary with a warning.
        {kCategoria, K::WholeNumber, kAllUc, When::WhenPresent},
        {kValorReconocido, K::Number, kAllUc, When::WhenPresent},
        {kAnoEntrada, K::WholeNumber, kAllUc, When::WhenPresent},
        {kAnoSalida, K::WholeNumber, all, When::WhenPresent},
        {kValorReconocido, K::Number, {kHojaCC}, When::SheetHasRows},
        {kAnoEntrada, K::WholeNumber, {kHojaCC}, When::SheetHasRows},
        {kValorReconocido, K::Number, {kHojaTransformadores}, When::SheetHasLevel10Rows},
        {kNivelBaja1, K::WholeNumber, {kHojaTransformadores, kHojaUCSE}, When::SheetHasLevel10Rows},
        {kNivelBaja2, K::WholeNumber, {kHojaTransformadores, kHojaUCSE}, When::SheetHasLevel10Rows},
        {kFactorSecundarioVerif, K::Number, {kHojaTransformadores}, When::SheetHasLevel10Rows},
        {kFactorTerciarioVerif, K::Number, {kHojaTransformadores}, When::SheetHasLevel10Rows},
        {kNT_UC, K::WholeNumber, {kHojaUCSE}, When::SheetHasLevel10Rows},
        {kNivelAlta, K::WholeNumber, {kHojaUCSE}, When::SheetHasLevel10Rows},
    };
    return s;
  }();
  return schema;
}

// Conditions are ignored, so optional columns are returned too, in the order of their first entry.
// For kHojaCC in reviewed_schema seven entries apply but five names come out, as kValorReconocido
// and kAnoEntrada are each listed twice. A sheet that no entry names gives an empty list.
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

// The presence test comes first, so the column is read only from a table that has it.
bool has_type(const Table& table, const std::vector<Cell>& types) {
  return table.has(kTipoInventario) && isin(table[kTipoInventario], types).any();
}

// A sheet the inventory lacks counts as having nothing to value, which lets holds ask about
// kHojaUCSE without testing for it first.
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
  // From here to the level test, conditions are answered from the checked workbook alone. `table`
  // is null for a missing sheet, so each test of its contents checks the pointer first and is
  // false without it.
  if (when == When::Always) return true;
  if (when == When::WhenPresent) return false;
  if (when == When::SheetHasRows) return table && table->rows() > 0;
  if (when == When::SheetHasExitYear) return table && table->has(kAnoSalida);
  if (when == When::SheetHasLevel10Rows) {
    return table && table->has(kNT) && eq((*table)[kNT], Cell(kThreeWindingLevel)).any();
  }
  // The remaining conditions depend on the inventory. For an inventory sheet this also proves that
  // the sheet exists there, which the BRAFO case below relies on; SheetHasBrafoRows should thus be
  // given only to inventory sheets. Other sheet names go straight to the switch.
  if (is_inventory_sheet(sheet) && !has_rows_to_value(inventory, sheet)) return false;
  switch (when) {
    case When::SheetValued:
      return true;
    case When::SheetHasBrafoRows:
      return has_type(inventory.sheet(sheet), {Cell(kBRAFO)});
    case When::SubstationsValued:
      // For the transformer sheet this comes on top of the guard above: kFactorSecundario is
      // required only when both that sheet and kHojaUCSE have rows to value.
      return has_rows_to_value(inventory, kHojaUCSE);
    // The conditions answered above never get here. A new one without a case would, and its
    // columns would silently count as not required.
    default:
      return false;
  }
}

// A workbook without a file name is called by its schema's description, such as "inventario".
std::string workbook_title(const Workbook& workbook, const WorkbookSchema& schema) {
  return "\"" + (workbook.file_name().empty() ? schema.description : workbook.file_name()) + "\"";
}

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " y " and earlier ones with a comma: three names give "A", "B"
    // y "C", two give "A" y "B", and one has no separator.
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text;
}

}  // namespace

// Only the presence of sheets and columns is tested; the ColumnKind of an entry is not looked at,
// so a column holding the wrong kind of cell passes.
void check_workbook(const Workbook& workbook, const WorkbookSchema& schema,
                    const Workbook& inventory) {
  for (const ExpectedSheet& expected : schema.sheets) {
    const Table* table = workbook.has(expected.sheet) ? &workbook.sheet(expected.sheet) : nullptr;
    if (!table) {
      // With no table to look at, only Always and the conditions read from the inventory can make
      // a missing sheet an error.
      if (!holds(expected.when, expected.sheet, nullptr, inventory)) continue;
      throw Error("el archivo " + workbook_title(workbook, schema) + " no tiene la hoja \"" +
                  expected.sheet + "\"");
    }
    std::vector<std::string> missing;
    for (const ExpectedColumn& column : schema.columns) {
      const auto& sheets = column.sheets;
      if (std::find(sheets.begin(), sheets.end(), expected.sheet) == sheets.end()) continue;
      if (table->has(column.column)) continue;
      // Repeated entries for one column must not name it twice in the message.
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

// The workbook's own rows decide what it must hold, as suits an inventory. BRA0 and Listas need
// the other form, with the inventory given apart.
void check_workbook(const Workbook& workbook, const WorkbookSchema& schema) {
  check_workbook(workbook, schema, workbook);
}

}  // namespace brae::valuation
