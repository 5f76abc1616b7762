// The warning of a valued sheet that holds infinite values.
//
// A value over zero is infinite (a BRAFO asset of category 0, whose useful life
// is 0, that left operation before it entered). The valued file writes such a
// value as the text "inf" or "-inf", which the summary reads back; the reviewer
// is told which rows hold one, so that they can be looked at before the file
// goes on.
#pragma once

#include <ostream>

#include "table/table.hpp"

namespace brae::valuation {

//! Prints "Advertencia: <n> filas con valores infinitos en la hoja <sheet>..."
//! naming the "IUA ajustado" of the first few such rows; nothing when no cell
//! of the sheet is infinite.
void warn_of_infinite_values(const Table& valued, std::ostream& out);

}  // namespace brae::valuation
