// The per-row columns of the power transformer rule: level, kind and winding
// shares. Each setter changes the table in place, overwriting the
// column where the table has it and appending it otherwise.
//
// The level columns "Nivel alta", "Nivel baja 1" and "Nivel baja 2" are tested
// as numbers: a level given as text meets none of the tests.
#pragma once

#include "table/table.hpp"

namespace brae::valuation {

//! Level of a transformer for the summary, "NT": 0; the level of its first low
//! side when it has one; 10 when its second low side is at level 2, 3 or 4.
void set_transformer_level(Table& df);
//! Kind "TipoNivel": empty; "STN" when fed from level 5 or 6; "Tridevanado" when
//! its second low side is at level 2, 3 or 4 (this wins over "STN").
void set_transformer_kind(Table& df);
//! "FactorSecundarioVerif" and "FactorTerciarioVerif": each low-side winding's
//! power over their sum (empty when both are 0).
void set_winding_shares(Table& df);

}  // namespace brae::valuation
