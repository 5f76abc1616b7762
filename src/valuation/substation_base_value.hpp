// The base value of a substation unit, from which every unit of the sheet
// "formato6_UC_SE" starts: its catalogue unit value scaled by the verifier's
// recognition, the cost fraction, the use percentage and the RPP. Control
// houses multiply it by their recognised area, common modules by the bays they
// serve.
#pragma once

#include "table/table.hpp"

namespace brae::valuation {

//! "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × ("Porcentaje uso" /
//! 100) × (1 − "RPP") × "ValorInstalado", per row of the table as it stands.
Column substation_base_value(const Table& df);

}  // namespace brae::valuation
