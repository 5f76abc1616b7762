// Control houses of substations, on the sheet "formato6_UC_SE" after every unit
// has its base value in "ValorReconocido".
//
// A control house is valued by a recognised area: a general area by the level of
// its substation (`AG4` for level 4 and above, `AG3` for level 3), granted only
// to the control houses of the substation's earliest control-house year (the
// base inventory's houses of the Listas sheet "CasasControl" included), plus
// `ABh` per bay and `ACe` per cell of the substation that entered service in the
// same year. Every function changes the table it is given in place; those that
// take it by value return it changed (move the sheet in: a large sheet is then
// held at most twice at a time, during a join).
#pragma once

#include <string_view>

#include "table/workbook.hpp"

namespace brae::valuation {

//! Appends "Num_Bahias" and "Num_Celdas": per ("Tipo Inventario", "IUS", "Año
//! entrada operación"), the units with a "TipoBahiaCeldaMC", recognised
//! ("ActivoReconocidoVerificador" 1) and of investment type "II" or "IV", by
//! "TipoBahiaCelda" ("Bahia", "Celda"); 0 where none. Relabels the rows.
Table count_bays_and_cells(Table df);

//! Rewrites "IUS" in four-digit form ("0123"); an empty one stays empty, a text
//! of digits counts as its number, any other text is an Error naming the sheet,
//! the column, the value and the row's "IUA ajustado".
void four_digit_sheet_IUS(Table& df);

//! Gives each control house the highest level ("NT", 10 and empty left out) of
//! the units of its inventory type and substation, and moves the control houses
//! after all other units; rows relabelled. A control house without "IUS" is an
//! Error.
Table place_control_houses(Table df);

//! Appends "tiene_AG": 1 for a control house whose "Año entrada operación" is the
//! earliest control-house year of its substation, counting the Listas sheet
//! "CasasControl"; 0 for every other row. Relabels the rows. `inventory_file`
//! names the inventory in errors.
Table flag_general_area(Table df, const Workbook& listas, std::string_view inventory_file = {});

//! On control houses: "AreaReconocida" from the general area, bays and cells,
//! and "ValorReconocido" = base value × "AreaReconocida".
void value_control_houses(Table& df);

//! The steps above in their order.
Table control_houses(Table df, const Workbook& listas, std::string_view inventory_file = {});

}  // namespace brae::valuation
