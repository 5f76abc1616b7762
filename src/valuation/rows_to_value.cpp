// The rows a run values; see rows_to_value.hpp.
#include "valuation/rows_to_value.hpp"

#include <algorithm>
#include <vector>

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

Mask rows_to_value(const Table& sheet) {
  return isin(sheet[kTipoInventario], reference::valued_types());
}

std::optional<std::size_t> first_row_to_value(const Table& sheet) {
  if (!sheet.has(kTipoInventario)) return std::nullopt;
  const std::vector<Cell>& valued = reference::valued_types();
  const Column& types = sheet[kTipoInventario];
  // Nearly always the first row is one: no need to look through the others.
  const auto row = std::find_if(types.begin(), types.end(), [&](const Cell& type) {
    return std::find(valued.begin(), valued.end(), type) != valued.end();
  });
  if (row == types.end()) return std::nullopt;
  return static_cast<std::size_t>(row - types.begin());
}

}  // namespace brae::valuation
