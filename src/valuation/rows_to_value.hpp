// The rows of a sheet that a run values: those whose "Tipo Inventario" is
// exactly "BRAFO", "INVTR" or "INVA". A sheet without any is not valued, and
// its rule is never run.
#pragma once

#include <cstddef>
#include <optional>

#include "table/table.hpp"

namespace brae::valuation {

//! The sheet's rows to value; fails as the look-up of its "Tipo Inventario"
//! does when it has no such column.
Mask rows_to_value(const Table& sheet);
//! The sheet's first row to value; none when it has none, or no
//! "Tipo Inventario" to tell.
std::optional<std::size_t> first_row_to_value(const Table& sheet);

}  // namespace brae::valuation
