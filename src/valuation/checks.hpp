// The check functions: each adds to a UC sheet "FactorValorReconocido" (the
// factor that modifies the recognised value, shown to the reviewer) and "NT_UC"
// (the voltage level of the row's UC code), changing the table in place and
// returning it.
#pragma once

#include <string_view>

#include "table/table.hpp"

namespace brae::valuation {

//! "NT_UC": the second character of "Unidad Constructiva" mapped value by value
//! (a digit as its number with 5 and 6 folded into 4, "C" as 0, another
//! character as that text, nothing as empty).
Table& nivel_tension_UC(Table& df);

Table& validar_trafos(Table& df);
Table& validar_compensaciones(Table& df);
Table& validar_ucse(Table& df);
//! Computes the factor only for inventory type "INVA" (for every row of the
//! sheet); for any other type it adds only "NT_UC".
Table& validar_lineas(Table& df, std::string_view tipo_inventario, const Cell& factor_conductores);
Table& validar_eqlin(Table& df);
Table& validar_eqse(Table& df);
Table& validar_uccc(Table& df);
Table& validar_trafos_distribucion(Table& df);
Table& validar_redes_distribucion(Table& df);

}  // namespace brae::valuation
