// The rows a run values; see rows_to_value.hpp.
#include "valuation/rows_to_value.hpp"

#include <algorithm>
#include <vector>

#include "reference/names.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

const std::vector<Cell>& types_to_value() {
  static const std::vector<Cell> types = {Cell(kBRAFO), Cell(kINVTR), Cell(kINVA)};
  return types;
}

}  // namespace

Mask rows_to_value(const Table& sheet) {
  return isin(sheet[kTipoInventario], types_to_value());
}

std::optional<std::size_t> first_row_to_value(const Table& sheet) {
  if (!sheet.has(kTipoInventario)) return std::nullopt;
  const std::vector<Cell>& valued = types_to_value();
  const Column& types = sheet[kTipoInventario];
  // Nearly always the first row is one: no need to look through the others.
  const auto row = std::find_if(types.begin(), types.end(), [&](const Cell& type) {
    return std::find(valued.begin(), valued.end(), type) != valued.end();
  });
  if (row == types.end()) return std::nullopt;
  return static_cast<std::size_t>(row - types.begin());
}

}  // namespace brae::valuation
