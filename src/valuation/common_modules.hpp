// Common modules of substations ("Modulo_Comun", "MC_reducida",
// "MC_interior"), on the sheet "formato6_UC_SE" after the control houses.
//
// A common module is valued per bay it serves: its base value times the bays
// and cells of its inventory type, level, substation and year counted on the
// sheet; a "Modulo_Comun" of investment type "I" or "III" with a cost fraction
// below 100 also counts the base inventory's bays in operation (Listas sheet
// "Bh y Ce en operacion"). Every function changes the table it is given in
// place; those that take it by value return it changed (move the sheet in).
#pragma once

#include <string_view>

#include "table/workbook.hpp"

namespace brae::valuation {

//! Appends "Num_Bahias_MC", "Num_Bahias_Reducidas", "Num_Celdas_MC": per ("Tipo
//! Inventario", "NT", "IUS", "Año entrada operación"), the units of investment
//! type "II" or "IV" by "TipoBahiaCeldaMC" ("BahiaMC", "BahiaReducida",
//! "CeldaMC"); 0 where none. Counted kinds come first in that order, kinds no
//! unit has follow; with no unit to count, the order is "Num_Bahias_MC",
//! "Num_Celdas_MC", "Num_Bahias_Reducidas".
Table count_common_module_units(Table df);

//! Sets the three counts to 0 on units of investment type "II" or "IV" that are
//! no "Modulo_Comun".
void clear_counts_of_other_units(Table& df);

//! Adds to "Num_Bahias_MC" of each recognised "Modulo_Comun" of investment type
//! "I" or "III" with "Fracción costo" below 100 the bays in operation of its
//! "IUS" and "NT_UC" in the Listas sheet "Bh y Ce en operacion" (repeated pairs
//! of that sheet add up). `inventory_file` names the inventory in errors.
void add_bays_in_operation(Table& df, const Workbook& listas, std::string_view inventory_file = {});

//! "ValorReconocido" of common modules: base value × "Num_Bahias_MC" for a
//! "Modulo_Comun" outside "*S*", × "Num_Bahias_Reducidas" for an "MC_reducida"
//! outside "*S*", × (1 when "Num_Celdas_MC" > 0, else 0) for an "MC_interior"
//! inside "*S*"; other modules keep their base value.
void value_common_modules(Table& df);

//! The steps above in their order.
Table common_modules(Table df, const Workbook& listas, std::string_view inventory_file = {});

}  // namespace brae::valuation
