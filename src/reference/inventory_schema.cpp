// The expected sheets and columns of the four workbooks, what a workbook lacks
// of them, and the check that refuses a workbook lacking one.
//
// The lists are data, written once here in the order a complete file would hold
// the columns. The BRA0's columns and the columns the joins of module 1 add are
// built from the sets the cross-reference and the catalogue lookup use, so that
// a set and its description cannot part. The check walks the lists in their
// order and reports the first sheet at fault with every column it lacks, so one
// correction of the file settles it.
#include "reference/inventory_schema.hpp"

#include <algorithm>

#include "reference/names.hpp"
#include "reference/parameters.hpp"
#include "table/error_place.hpp"

namespace brae::reference {

using namespace names;

namespace {

using Sheets = std::vector<std::string>;
using K = ColumnKind;

// Describes which columns belong to which sheets, and finds what a workbook lacks of them. Small
// per-sheet sets and hand-written lists are combined into schemas, each built on its first use and
// then shared by reference for the rest of the run. missing_items walks a schema, asks holds
// whether a condition applies to the sheet, and takes the reason from needed_by; check_workbook
// turns the first sheet at fault into an exception. The schemas copy the sheet lists defined here,
// so the first call must come after these constants are initialised.
const Sheets kAllUc = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaLineas,
                       kHojaEqLinea,         kHojaEquiposSE,      kHojaCC,   kHojaTrafosN1,
                       kHojaRedesN1};
// The sheets of kAllUc without kHojaTrafosN1 and kHojaRedesN1. bra0_schema looks up a
// cross-reference set for each one, so a sheet added here needs an entry in cross_reference_sets
// too.
const Sheets kFormato4To10 = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaLineas,
                              kHojaEqLinea,         kHojaEquiposSE,      kHojaCC};
// The sheets of kAllUc without kHojaCC, for which reviewed_schema has entries of its own.
const Sheets kUcButControlCentres = {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE,
                                     kHojaLineas,          kHojaEqLinea,        kHojaEquiposSE,
                                     kHojaTrafosN1,        kHojaRedesN1};

// `sheet` is a view and owns nothing: it must refer to text that outlives the static tables, as
// the name constants do.
struct SheetColumns {
  std::string_view sheet;
  std::vector<std::string> columns;
};

//! The catalogue columns attached for each sheet that has a set of its own.
const std::vector<SheetColumns>& catalogue_sets() {
  // Each set includes kUnidadConstructiva because df_cost_inst joins on it after cutting the
  // catalogue down to the set. A sheet without an entry, such as kHojaEqLinea, gets the default
  // set of catalogue_columns.
  static const std::vector<SheetColumns> sets = {
      {kHojaTransformadores,
       {kUnidadConstructiva, kCostoInstalacion, kValorUnitMVA, kCategoria, kDescripcionUC}},
      {kHojaCompensaciones, {kUnidadConstructiva, kCostoInstalacion, kCategoria, kDescripcionUC}},
      {kHojaUCSE,
       {kUnidadConstructiva, kValorInstalado, kCategoria, kDescripcionUC, kTipoUC, kConfiguracion,
        kAreaReconocida, kTipoBahiaCelda, kTipoBahiaCeldaMC}},
      {kHojaLineas,
       {kUnidadConstructiva, kValorInstalado, kCategoria, kDescripcionUC, kTipoLinea,
        kEsConductor}},
      {kHojaCC, {kUnidadConstructiva, kValorInstalado, kCategoria, kAreaReconocida}},
  };
  return sets;
}

//! The technical columns each looked-up sheet takes from the row found.
const std::vector<SheetColumns>& cross_reference_sets() {
  // There is one entry for each sheet of kFormato4To10. Removing one would leave bra0_schema
  // dereferencing a null pointer.
  static const std::vector<SheetColumns> sets = {
      {kHojaTransformadores,
       {kIUS, kCodigoTransformador, kCapacidad, kPorcentajeUso, kPotenciaBaja1, kPotenciaBaja2,
        kNivelAlta, kNivelBaja1, kNivelBaja2, kRelacionTransformacion}},
      {kHojaCompensaciones, {kIUS, kCapacidad}},
      {kHojaUCSE, {kIUS, kTipoUC}},
      {kHojaLineas, {kIUL, kFactor44}},
      {kHojaEqLinea, {kIUL}},
      {kHojaEquiposSE, {kIUS}},
      {kHojaCC, {kIUS}},
  };
  return sets;
}

//! What the columns of the built lists hold.
ColumnKind kind_of(std::string_view column) {
  // Consulted for entries made through list_column; the hand-written lists state their kinds
  // themselves. A column not named here counts as Text, as kValorInstalado does, which the
  // catalogue reader also keeps as text.
  static const std::vector<std::pair<std::string_view, ColumnKind>> kinds = {
      {kIUA, K::WholeNumberOrText},      {kIUL, K::WholeNumberOrText},
      {kAnoEntrada, K::WholeNumber},     {kIUS, K::WholeNumber},
      {kNivelAlta, K::WholeNumber},      {kNivelBaja1, K::WholeNumber},
      {kNivelBaja2, K::WholeNumber},     {kCategoria, K::WholeNumber},
      {kNivel, K::WholeNumber},          {kCapacidad, K::Number},
      {kPorcentajeUso, K::Number},       {kPotenciaBaja1, K::Number},
      {kPotenciaBaja2, K::Number},       {kFactor44, K::Number},
      {kCostoInstalacion, K::Number},    {kValorUnitMVA, K::Number},
      {kAreaReconocida, K::Number},      {kEsConductor, K::Number},
      {kTensionOperacion, K::Number},    {kCodigoTransformador, K::Any},
      {kRelacionTransformacion, K::Any},
  };
  for (const auto& [name, kind] : kinds) {
    if (name == column) return kind;
  }
  return K::Text;
}

//! Lists `column` for `sheet`: on the entry of that column, condition and
//! reader when there is one, else on a new entry at the end.
void list_column(std::vector<ExpectedColumn>& columns, const std::string& column,
                 const std::string& sheet, When when, Reader reader) {
  // Merging keeps one entry per requirement. In bra0_schema, kCapacidad is first listed for
  // kHojaTransformadores and then for kHojaCompensaciones: the second call finds the entry and
  // appends the sheet. A different condition or reader would start a new entry, since it changes
  // when the column is needed or the reason given. A repeated sheet is not filtered out.
  for (ExpectedColumn& expected : columns) {
    if (expected.column == column && expected.when == when && expected.reader == reader) {
      expected.sheets.push_back(sheet);
      return;
    }
  }
  columns.push_back({column, kind_of(column), {sheet}, when, reader});
}

bool contains(const Sheets& sheets, std::string_view sheet) {
  return std::find(sheets.begin(), sheets.end(), sheet) != sheets.end();
}

}  // namespace

// The inventory types that make a sheet count as having rows to value; has_rows_to_value needs one
// row of one of them.
const std::vector<Cell>& valued_types() {
  static const std::vector<Cell> types = {Cell(kINVA), Cell(kINVTR), Cell(kBRAFO)};
  return types;
}

// The default set answers both for no sheet and for a sheet without a set, so an unknown sheet
// name is not an error. df_cost_inst selects these same columns, so a change here alters both the
// join and the description in inventory_join_columns.
const std::vector<std::string>& catalogue_columns(std::optional<std::string_view> sheet) {
  static const std::vector<std::string> default_set = {kUnidadConstructiva, kValorInstalado,
                                                       kCategoria};
  if (!sheet) return default_set;
  for (const SheetColumns& set : catalogue_sets()) {
    if (set.sheet == *sheet) return set.columns;
  }
  return default_set;
}

// Null means that the sheet has no cross-reference set, so a caller must test the result unless
// its sheet is known to have one.
const std::vector<std::string>* cross_reference_columns(std::string_view sheet) {
  for (const SheetColumns& set : cross_reference_sets()) {
    if (set.sheet == sheet) return &set.columns;
  }
  return nullptr;
}

const std::vector<ExpectedColumn>& inventory_uc_columns() {
  constexpr When kValued = When::SheetValued;
  constexpr Reader kRule = Reader::SheetRule;
  // kTipoInventario is required unconditionally because the other conditions are decided from it:
  // without that column has_type answers false, kValued fails, and the sheet would pass unnoticed.
  // The narrower conditions spare sheets that do not need a column. With an inventory given, a
  // sheet holding just kINVA rows may lack kAnoSalida, which asks for kBRAFO rows, but not
  // kAnoEntrada. kLongitud is described here yet not demanded, since holds answers false for
  // WhenPresent.
  static const std::vector<ExpectedColumn> columns = {
      {kTipoInventario, K::Text, kAllUc, When::Always, kRule},
      {kIUAAjustado, K::WholeNumberOrText, kAllUc, kValued, kRule},
      {kUnidadConstructiva, K::Text, kAllUc, kValued, kRule},
      {kSTRConstruccion, K::Text, kAllUc, kValued, kRule},
      {kAnoEntrada, K::WholeNumber, kAllUc, kValued, kRule},
      {kAnoSalida, K::WholeNumber, kAllUc, When::SheetHasBrafoRows, kRule},
      {kActivoReconocido, K::Number, kAllUc, kValued, kRule},
      {kActivoReconocidoVerificador, K::Number, kAllUc, kValued, kRule},
      {kRPP, K::Number, kAllUc, kValued, kRule},
      {kTipoInversion, K::Text, kFormato4To10, kValued, kRule},
      {kFraccionCosto, K::Number, kFormato4To10, kValued, kRule},
      {kPorcentajeUso,
       K::Number,
       {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE},
       kValued,
       kRule},
      {kIUS,
       K::WholeNumber,
       {kHojaTransformadores, kHojaCompensaciones, kHojaUCSE, kHojaEquiposSE, kHojaCC},
       kValued,
       kRule},
      {kCapacidad, K::Number, {kHojaTransformadores, kHojaCompensaciones}, kValued, kRule},
      {kCodigoTransformador, K::Any, {kHojaTransformadores}, kValued, kRule},
      {kRelacionTransformacion, K::Any, {kHojaTransformadores}, kValued, kRule},
      {kPotenciaBaja1, K::Number, {kHojaTransformadores}, kValued, kRule},
      {kPotenciaBaja2, K::Number, {kHojaTransformadores}, kValued, kRule},
      {kNivelAlta, K::WholeNumber, {kHojaTransformadores}, kValued, kRule},
      {kNivelBaja1, K::WholeNumber, {kHojaTransformadores}, kValued, kRule},
      {kNivelBaja2, K::WholeNumber, {kHojaTransformadores}, kValued, kRule},
      {kFactorSecundario,
       K::Number,
       {kHojaTransformadores},
       When::SubstationsValued,
       Reader::TransformerList},
      {kFactorTerciario,
       K::Number,
       {kHojaTransformadores},
       When::SubstationsValued,
       Reader::TransformerList},
      {kUIATransformador, K::WholeNumberOrText, {kHojaUCSE}, kValued, kRule},
      {kIUL, K::WholeNumberOrText, {kHojaLineas, kHojaEqLinea}, kValued, kRule},
      {kCantidad, K::Number, {kHojaLineas, kHojaEqLinea}, kValued, kRule},
      {kNumeroConductores, K::Number, {kHojaLineas}, kValued, kRule},
      {kCR, K::Number, {kHojaLineas}, When::SheetHasBrafoRows, kRule},
      {kRPPINVTR, K::Number, {kHojaRedesN1}, kValued, kRule},
      {kCantidadINVTR, K::Number, {kHojaRedesN1}, kValued, kRule},
      {kLongitud, K::Number, {kHojaRedesN1}, When::WhenPresent, kRule},
      {kCantidadBRAFO, K::Number, {kHojaRedesN1}, When::SheetHasBrafoRows, kRule},
  };
  return columns;
}

const std::vector<ExpectedColumn>& inventory_basic_columns() {
  // The lambda runs once, on the first call, so the list can be built step by step and still be
  // const.
  static const std::vector<ExpectedColumn> columns = [] {
    std::vector<ExpectedColumn> list;
    for (const char* column : {kIUL, kTensionOperacion, kNivel})
      list_column(list, column, kHojaBasicaLineas, When::Always, Reader::LineTable);
    return list;
  }();
  return columns;
}

// Describes columns that the joins add. inventory_schema leaves this list out, so an inventory is
// not refused for lacking them.
const std::vector<ExpectedColumn>& inventory_join_columns() {
  constexpr When kValued = When::SheetValued;
  static const std::vector<ExpectedColumn> columns = [] {
    std::vector<ExpectedColumn> list;
    for (const std::string& sheet : kAllUc) {
      // Entries appear in the order of first mention. kHojaTransformadores contributes
      // kCostoInstalacion, kValorUnitMVA, kCategoria and kDescripcionUC; kValorInstalado follows
      // when kHojaUCSE is reached. kCategoria is in every set, so it ends as one entry naming the
      // nine sheets of kAllUc.
      for (const std::string& column : catalogue_columns(sheet)) {
        // The join key is the inventory's own column, already listed in inventory_uc_columns, and
        // not something the catalogue adds.
        if (column != kUnidadConstructiva)
          list_column(list, column, sheet, kValued, Reader::Catalogue);
      }
    }
    // The line table's columns, which the line rule joins in, its level renamed.
    for (const char* column : {kTensionOperacion, kNivel, kNTLinea})
      list_column(list, column, kHojaLineas, kValued, Reader::LineTable);
    // The transformer's data that bays and cells of transformers take from the
    // list (its key and level excepted), and the counts and flag of the control
    // houses and common modules.
    for (const char* column : {kNivelAlta, kNivelBaja1, kNivelBaja2, kFactorSecundarioVerif,
                               kFactorTerciarioVerif, kTipoNivel})
      list_column(list, column, kHojaUCSE, kValued, Reader::TransformerList);
    for (const char* column : {kNumBahias, kNumCeldas, kTieneAG})
      list_column(list, column, kHojaUCSE, kValued, Reader::ControlHouses);
    for (const char* column : {kNumBahiasMC, kNumBahiasReducidas, kNumCeldasMC})
      list_column(list, column, kHojaUCSE, kValued, Reader::CommonModules);
    return list;
  }();
  return columns;
}

// Plain names without sheet, kind or condition. inventory_schema does not include them, so
// checking an inventory does not ask for them.
const std::vector<std::string>& inventory_framed_columns() {
  static const std::vector<std::string> columns = {kAnoEntradaBRAFO, kCruceBRA0, kCruceBRAE,
                                                   kFactorValorReconocido, kNT_UC};
  return columns;
}

const WorkbookSchema& inventory_schema() {
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"inventario", {}, {}};
    // The order of format_inv decides which sheet is reported first. missing_items walks these
    // sheets, so a column entry naming a sheet absent from this list has no effect on the check.
    for (const std::string& sheet : format_inv())
      s.sheets.push_back({sheet, When::Always, Reader::SheetRule});
    s.columns = inventory_basic_columns();
    s.columns.insert(s.columns.end(), inventory_uc_columns().begin(), inventory_uc_columns().end());
    return s;
  }();
  return schema;
}

const WorkbookSchema& bra0_schema() {
  static const WorkbookSchema schema = [] {
    WorkbookSchema s{"BRA0", {}, {}};
    for (const std::string& sheet : kFormato4To10) {
      // The condition is judged on the inventory's sheet of the same name: this sheet may be
      // absent when the inventory has nothing to value there.
      s.sheets.push_back({sheet, When::SheetValued, Reader::CrossReference});
      for (const char* column : {kIUA, kAnoEntrada, kTipoInventario, kTipoInversion})
        list_column(s.columns, column, sheet, When::SheetValued, Reader::CrossReference);
    }
    for (const std::string& sheet : kFormato4To10) {
      // The pointer is dereferenced untested, relying on the set that each sheet of kFormato4To10
      // has. After merging, kIUS is one entry for five sheets and kIUL one for kHojaLineas and
      // kHojaEqLinea.
      for (const std::string& column : *cross_reference_columns(sheet))
        list_column(s.columns, column, sheet, When::SheetValued, Reader::CrossReference);
    }
    return s;
  }();
  return schema;
}

const WorkbookSchema& listas_schema() {
  constexpr When kNeeded = When::SubstationsValued;
  // Everything here hangs on kHojaUCSE having rows to value, so an inventory without them needs
  // none of these sheets. kIUS is entered twice because its two sheets serve different readers,
  // and the reader decides the reason given to the user.
  static const WorkbookSchema schema{
      "Listas",
      {{kListasTransformers, kNeeded, Reader::TransformerList},
       {kListasControlHouses, kNeeded, Reader::ControlHouses},
       {kListasBaysInOperation, kNeeded, Reader::CommonModules}},
      {
          {kIUA, K::WholeNumberOrText, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kNT, K::WholeNumber, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kNivelAlta, K::WholeNumber, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kNivelBaja1, K::WholeNumber, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kNivelBaja2, K::WholeNumber, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kFactorSecundario, K::Number, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kFactorTerciario, K::Number, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kTipoNivel, K::Any, {kListasTransformers}, kNeeded, Reader::TransformerList},
          {kIUS, K::WholeNumber, {kListasControlHouses}, kNeeded, Reader::ControlHouses},
          {kAnoEntrada, K::WholeNumber, {kListasControlHouses}, kNeeded, Reader::ControlHouses},
          {kIUS, K::WholeNumber, {kListasBaysInOperation}, kNeeded, Reader::CommonModules},
          {kNT_UC, K::WholeNumber, {kListasBaysInOperation}, kNeeded, Reader::CommonModules},
          {kNumBahias, K::Number, {kListasBaysInOperation}, kNeeded, Reader::CommonModules},
      }};
  return schema;
}

const WorkbookSchema& reviewed_schema() {
  static const WorkbookSchema schema = [] {
    constexpr Reader kSum = Reader::Summary;
    WorkbookSchema s{"inventario revisado", {}, {}};
    Sheets all;
    for (const std::string& sheet : format_inv()) {
      s.sheets.push_back({sheet, When::Always, kSum});
      all.push_back(sheet);
    }
    const Sheets transformers = {kHojaTransformadores};
    const Sheets substations = {kHojaUCSE};
    const Sheets both = {kHojaTransformadores, kHojaUCSE};
    const Sheets control_centres = {kHojaCC};
    // The conditions here look at the reviewed workbook's own sheets, not at a separate inventory.
    // Several entries for one column act as alternatives: it is required as soon as one condition
    // holds. If kHojaCC has rows but lacks kValorReconocido, the WhenPresent entry demands
    // nothing, while the later SheetHasRows entry reports it.
    s.columns = {
        // A sheet that dates its assets by their exit year needs their type.
        {kTipoInventario, K::Text, all, When::SheetHasExitYear, kSum},
        {kTipoInventario, K::Text, kUcButControlCentres, When::SheetHasRows, kSum},
        {kNT, K::WholeNumber, kUcButControlCentres, When::SheetHasRows, kSum},
        // Without these two the sheet is left out of the summary with a warning.
        {kCategoria, K::WholeNumber, kAllUc, When::WhenPresent, kSum},
        {kValorReconocido, K::Number, kAllUc, When::WhenPresent, kSum},
        {kAnoEntrada, K::WholeNumber, kAllUc, When::WhenPresent, kSum},
        {kAnoSalida, K::WholeNumber, all, When::WhenPresent, kSum},
        {kValorReconocido, K::Number, control_centres, When::SheetHasRows, kSum},
        {kAnoEntrada, K::WholeNumber, control_centres, When::SheetHasRows, kSum},
        {kValorReconocido, K::Number, transformers, When::SheetHasLevel10Rows, kSum},
        {kNivelBaja1, K::WholeNumber, both, When::SheetHasLevel10Rows, kSum},
        {kNivelBaja2, K::WholeNumber, both, When::SheetHasLevel10Rows, kSum},
        {kFactorSecundarioVerif, K::Number, transformers, When::SheetHasLevel10Rows, kSum},
        {kFactorTerciarioVerif, K::Number, transformers, When::SheetHasLevel10Rows, kSum},
        {kNT_UC, K::WholeNumber, substations, When::SheetHasLevel10Rows, kSum},
        {kNivelAlta, K::WholeNumber, substations, When::SheetHasLevel10Rows, kSum},
    };
    return s;
  }();
  return schema;
}

// Conditions are ignored: this tells what a sheet may hold, not what it must. A column with
// several entries is named once, at the place of its first entry for the sheet; kValorReconocido,
// entered twice for kHojaCC in reviewed_schema, comes out once.
std::vector<std::string> columns_of_sheet(const WorkbookSchema& schema, std::string_view sheet) {
  std::vector<std::string> names;
  for (const ExpectedColumn& expected : schema.columns) {
    const bool already = std::find(names.begin(), names.end(), expected.column) != names.end();
    if (contains(expected.sheets, sheet) && !already) names.push_back(expected.column);
  }
  return names;
}

namespace {

bool has_type(const Table& table, const std::vector<Cell>& types) {
  // A table without the type column has no row of a type, and the test on the left keeps the
  // column from being fetched when it is absent.
  return table.has(kTipoInventario) && isin(table[kTipoInventario], types).any();
}

// A sheet missing from the inventory counts as having nothing to value.
bool has_rows_to_value(const Workbook& inventory, std::string_view sheet) {
  return inventory.has(sheet) && has_type(inventory.sheet(sheet), valued_types());
}

bool is_inventory_sheet(std::string_view sheet) {
  return contains(format_inv(), sheet);
}

//! Whether the condition holds for a sheet of the checked workbook; `table` is
//! that sheet when the workbook has it. Without an inventory, every condition
//! on the inventory holds.
bool holds(When when, std::string_view sheet, const Table* table, const Workbook* inventory) {
  if (when == When::Always) return true;
  // This and the tests on `table` must precede the test for a null inventory, which answers true:
  // a WhenPresent column would otherwise become required when no inventory is given.
  if (when == When::WhenPresent) return false;
  if (when == When::SheetHasRows) return table && table->rows() > 0;
  if (when == When::SheetHasExitYear) return table && table->has(kAnoSalida);
  if (when == When::SheetHasLevel10Rows) {
    // One row at the level is enough. A sheet without kNT gives false, so the columns tied to this
    // level are not asked of it.
    return table && table->has(kNT) && eq((*table)[kNT], Cell(kThreeWindingLevel)).any();
  }
  if (!inventory) return true;
  // Applies to every condition left, whatever else it asks. kFactorSecundario on
  // kHojaTransformadores is thus required when that sheet has rows to value and kHojaUCSE has some
  // too. For sheets of format_inv it also ensures that the sheet exists before the BRAFO case
  // fetches it. Sheets outside format_inv pass straight to the switch.
  if (is_inventory_sheet(sheet) && !has_rows_to_value(*inventory, sheet)) return false;
  switch (when) {
    case When::SheetValued:
      return true;
    case When::SheetHasBrafoRows:
      // Narrower than the test above, which kINVA or kINVTR rows also satisfy.
      return has_type(inventory->sheet(sheet), {Cell(kBRAFO)});
    case When::SubstationsValued:
      return has_rows_to_value(*inventory, kHojaUCSE);
    // The remaining conditions were answered before the switch.
    default:
      return false;
  }
}

std::string needed_by(Reader reader, std::string_view sheet) {
  const auto quoted = [](std::string_view name) { return "\"" + std::string(name) + "\""; };
  // Some readers ignore `sheet` and name the sheet whose valuation uses the data. A
  // kTensionOperacion missing from kHojaBasicaLineas is explained by the line table of
  // kHojaLineas, not by the sheet that lacks it.
  switch (reader) {
    case Reader::SheetRule:
      return "valorar la hoja " + quoted(sheet) + " (módulo 1)";
    case Reader::Catalogue:
      return "el cruce con el catálogo de UC de la hoja " + quoted(sheet) + " (módulo 1)";
    case Reader::CrossReference:
      return "el cruce BRAFO de la hoja " + quoted(sheet) + " (módulo 1)";
    case Reader::LineTable:
      return "la tabla de líneas de la hoja " + quoted(kHojaLineas) + " (módulo 1)";
    case Reader::TransformerList:
      return "dar su nivel a las bahías y celdas de transformadores de la hoja " +
             quoted(kHojaUCSE) + " (módulo 1)";
    case Reader::ControlHouses:
      return "el área de las casas de control de la hoja " + quoted(kHojaUCSE) + " (módulo 1)";
    case Reader::CommonModules:
      return "las bahías de los módulos comunes de la hoja " + quoted(kHojaUCSE) + " (módulo 1)";
    case Reader::Summary:
      return "el resumen de la hoja " + quoted(sheet) + " (módulo 2)";
  }
  // Reached by a value that no case names, giving an empty reason.
  return {};
}

}  // namespace

std::string quoted_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last separator is " y ": three names A, B and C give "A", "B" y "C". One name has no
    // separator, and an empty list gives empty text.
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += "\"" + names[i] + "\"";
  }
  return text;
}

// Items come out in schema order, sheet by sheet. A null `inventory` makes the conditions on it
// hold, so the result then covers what could be needed, not just what a given inventory needs.
std::vector<MissingItem> missing_items(const Workbook& workbook, const WorkbookSchema& schema,
                                       const Workbook* inventory) {
  std::vector<MissingItem> missing;
  for (const ExpectedSheet& expected : schema.sheets) {
    const Table* table = workbook.has(expected.sheet) ? &workbook.sheet(expected.sheet) : nullptr;
    if (!table) {
      if (holds(expected.when, expected.sheet, nullptr, inventory)) {
        // An empty column name marks the whole sheet as missing; check_workbook tests for it. The
        // sheet's columns are not listed as well.
        missing.push_back({expected.sheet, "", needed_by(expected.reader, expected.sheet)});
      }
      continue;
    }
    // Starts afresh for each sheet, so a column missing from two sheets is reported for both, but
    // once in each.
    std::vector<std::string> named;
    for (const ExpectedColumn& column : schema.columns) {
      if (!contains(column.sheets, expected.sheet) || table->has(column.column)) continue;
      if (std::find(named.begin(), named.end(), column.column) != named.end()) continue;
      // Tested before the name is recorded: an entry whose condition fails must not hide a later
      // entry for the same column whose condition holds.
      if (!holds(column.when, expected.sheet, table, inventory)) continue;
      named.push_back(column.column);
      missing.push_back({expected.sheet, column.column, needed_by(column.reader, expected.sheet)});
    }
  }
  return missing;
}

void check_workbook(const Workbook& workbook, const WorkbookSchema& schema,
                    const Workbook& inventory) {
  // The inventory is passed along to decide the conditions, while the sheets and columns are
  // sought in `workbook`.
  const std::vector<MissingItem> missing = missing_items(workbook, schema, &inventory);
  if (missing.empty()) return;
  const std::string& sheet = missing.front().sheet;
  ErrorPlace place;
  // A workbook without a file name is called by the schema's description, such as "BRA0".
  place.workbook("", workbook.file_name().empty() ? schema.description : workbook.file_name())
      .sheet(sheet);
  if (missing.front().column.empty()) throw place.missing_sheet();
  std::vector<std::string> columns;
  // Gathers the columns of the first sheet at fault and leaves later sheets out: with three
  // columns missing there and two in the next sheet, the message names three.
  for (const MissingItem& item : missing) {
    if (item.sheet == sheet) columns.push_back(item.column);
  }
  if (columns.size() == 1) throw place.missing_column(columns.front());
  throw Error(place.sheet_text() + " no tiene las columnas " + quoted_list(columns));
}

// The workbook serves as its own inventory, so conditions such as SheetValued are judged on the
// very sheets being checked.
void check_workbook(const Workbook& workbook, const WorkbookSchema& schema) {
  check_workbook(workbook, schema, workbook);
}

}  // namespace brae::reference
