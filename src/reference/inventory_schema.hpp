// What the system expects of the four workbooks it reads, held as data: the
// sheets each must hold, the columns each sheet must carry and when, and which
// step of a module reads them.
//
// The adjusted inventory (module-1 input), the base inventory "BRA0" and the
// "Listas" workbook (setup inputs) and the reviewed valued inventory (module-2
// input). This is the one description of them: the valuation takes from it the
// columns its cross-reference and catalogue lookup attach and the columns it
// requires of the Listas and basic line sheets, the sample operator the columns
// it writes and the check that its files are complete, and a setup check the
// sheets and columns a reference workbook lacks. Column names are matched
// exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/workbook.hpp"

namespace brae::reference {

//! What a column holds, as the rules read it.
enum class ColumnKind {
  Text,
  WholeNumber,
  Number,
  WholeNumberOrText,  //!< an identifier: digits as a number, or any text
  Any,
};

//! The inventory types whose rows a run values: "INVA", "INVTR" and "BRAFO".
const std::vector<Cell>& valued_types();

//! When a sheet must hold a column (or a workbook a sheet).
//!
//! A sheet named like one of the eleven inventory sheets is tested on the
//! inventory's sheet of that name: on the inventory itself and on the BRA0, every
//! condition but Always also requires that sheet to have rows to value (rows of
//! type "INVA", "INVTR" or "BRAFO"), since a sheet without them is skipped before
//! any column but "Tipo Inventario" is read.
enum class When {
  Always,               //!< whenever the sheet is read
  SheetValued,          //!< the inventory's sheet has rows to value
  SheetHasBrafoRows,    //!< the inventory's sheet has rows of type "BRAFO"
  SubstationsValued,    //!< the inventory's "formato6_UC_SE" has rows to value
  SheetHasRows,         //!< the checked sheet has rows (reviewed workbook)
  SheetHasExitYear,     //!< the checked sheet has "Año salida operación" (reviewed workbook)
  SheetHasLevel10Rows,  //!< the checked sheet has a row whose "NT" is 10 (reviewed workbook)
  WhenPresent,          //!< read when present, never required
};

//! The step of a module that reads a sheet or column.
enum class Reader {
  SheetRule,        //!< the valuation of the sheet (module 1)
  Catalogue,        //!< the UC catalogue lookup of the sheet (module 1)
  CrossReference,   //!< the BRAFO cross-reference of the sheet (module 1)
  LineTable,        //!< the line table of the line sheet (module 1)
  TransformerList,  //!< the level of the substation's transformer bays and cells
  ControlHouses,    //!< the area of the substation's control houses
  CommonModules,    //!< the bays of the substation's common modules
  Summary,          //!< the summary (module 2)
};

struct ExpectedColumn {
  std::string column;
  ColumnKind kind;
  std::vector<std::string> sheets;  //!< the sheets that carry it
  When when;
  Reader reader;
};

struct ExpectedSheet {
  std::string sheet;
  When when;
  Reader reader;
};

struct WorkbookSchema {
  //! Names the workbook in messages when it has no file name ("BRA0"...).
  std::string description;
  std::vector<ExpectedSheet> sheets;
  //! In the order a complete file would hold them.
  std::vector<ExpectedColumn> columns;
};

//! Columns of the nine UC sheets "formato4_UC_transformadores" to
//! "formato12_redes_N1" of the adjusted inventory.
const std::vector<ExpectedColumn>& inventory_uc_columns();
//! Columns of the basic sheets read by module 1 ("formato3_basicaLineas").
const std::vector<ExpectedColumn>& inventory_basic_columns();
//! Columns that the adjusted inventory must not carry on a UC sheet that has
//! rows to value, because a join of module 1 adds them: the catalogue's columns
//! (reader Catalogue), the line table's (LineTable), and on the substation sheet
//! the transformer list's (TransformerList) and the counts and flag of the
//! control houses and common modules (ControlHouses, CommonModules). Where the
//! input carries one, both copies would take the join's suffixes.
const std::vector<ExpectedColumn>& inventory_join_columns();
//! Columns that every valued UC sheet gains before its own steps, from the
//! BRAFO cross-reference and the check functions (overwritten in place when the
//! input carries them).
const std::vector<std::string>& inventory_framed_columns();

//! The adjusted inventory: the eleven sheets, the UC and basic columns.
const WorkbookSchema& inventory_schema();
//! The BRA0 sheets "formato4_UC_transformadores" to "formato10_CC" and the
//! columns read from them.
const WorkbookSchema& bra0_schema();
//! The three Listas sheets read by the substation rules.
const WorkbookSchema& listas_schema();
//! The reviewed valued inventory read by module 2.
const WorkbookSchema& reviewed_schema();

//! The columns of the schema listed for a sheet, in schema order (whatever
//! their condition).
std::vector<std::string> columns_of_sheet(const WorkbookSchema& schema, std::string_view sheet);

//! The catalogue columns the lookup attaches for a sheet, "Unidad Constructiva"
//! first: the sheet's own set, or the default set for any other sheet or none.
const std::vector<std::string>& catalogue_columns(std::optional<std::string_view> sheet);
//! The technical columns a BRAFO row of a UC sheet takes, besides "Tipo
//! inversión", from the BRA0 row (or inventory row) found; none (nullptr) for
//! the two distribution sheets, which are not looked up.
const std::vector<std::string>* cross_reference_columns(std::string_view sheet);

//! The names quoted, as a message lists them: "a", "b" y "c".
std::string quoted_list(const std::vector<std::string>& names);

//! A sheet, or a column of a sheet, that a workbook lacks.
struct MissingItem {
  std::string sheet;
  std::string column;     //!< empty when the whole sheet is missing
  std::string needed_by;  //!< the step that reads it, in the user's words
};

//! What a workbook lacks of its schema, sheet by sheet and column by column in
//! schema order. With an inventory, the conditions on the inventory's sheets are
//! tested on it; without one (a setup, before any inventory is known), every
//! sheet and column that some inventory would have read is listed. Columns read
//! only when present are never missing.
std::vector<MissingItem> missing_items(const Workbook& workbook, const WorkbookSchema& schema,
                                       const Workbook* inventory = nullptr);

//! Fails with an Error naming the file (or the schema's description), the sheet
//! and the columns missing, for the first sheet at fault in schema order.
//! Conditions on the inventory's sheets are tested on `inventory`.
void check_workbook(const Workbook& workbook, const WorkbookSchema& schema,
                    const Workbook& inventory);
//! The same with the workbook as its own inventory (inventory, reviewed).
void check_workbook(const Workbook& workbook, const WorkbookSchema& schema);

}  // namespace brae::reference
