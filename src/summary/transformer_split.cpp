// The transformer sheet in the summary: a three-winding transformer ("NT" 10)
// feeds two low-voltage levels, so its recognised value is split between them
// by the shares module 1 wrote for its secondary and tertiary windings.
//
// Each three-winding row becomes two rows that copy all its columns: the first
// at "Nivel baja 1" with the secondary share of the value, the second at
// "Nivel baja 2" with the tertiary share. The other rows come first, in sheet
// order (an empty level among them), then the parts, transformer by
// transformer. An empty share or level gives a part that adds nothing. Only a
// part that reaches a table needs its value and share to be numbers; the
// shares of a row that is not split are never read.
#include "reference/names.hpp"
#include "summary/steps.hpp"

namespace brae::summary {

using namespace reference::names;

Mask three_winding_rows(const Table& sheet) {
  return eq(sheet[kNT], Cell::integer(kThreeWindingLevel));
}

Table split_three_winding_transformers(Table sheet) {
  const Mask three_winding = three_winding_rows(sheet);
  if (!three_winding.any()) return sheet;

  sheet.require(
      {kValorReconocido, kNivelBaja1, kNivelBaja2, kFactorSecundarioVerif, kFactorTerciarioVerif});

  // Each transformer twice in a row: secondary part, then tertiary part.
  std::vector<std::size_t> twice;
  twice.reserve(2 * three_winding.count());
  for (std::size_t row = 0; row < three_winding.size(); ++row) {
    if (!three_winding[row]) continue;
    twice.push_back(row);
    twice.push_back(row);
  }
  Table parts = sheet.take(twice);

  Column level = parts[kNivelBaja1];
  Column share = parts[kFactorSecundarioVerif];
  const Column& tertiary_level = parts[kNivelBaja2];
  const Column& tertiary_share = parts[kFactorTerciarioVerif];
  for (std::size_t row = 1; row < parts.rows(); row += 2) {
    level[row] = tertiary_level[row];
    share[row] = tertiary_share[row];
  }
  parts.set(kNT, std::move(level));

  // A part that reaches a table needs a value and a share that are numbers; a
  // reviewer's note on a part that reaches none is left alone.
  const Mask summed = summed_rows(parts);
  Mask secondary(parts.rows(), 0);
  for (std::size_t row = 0; row < parts.rows(); row += 2)
    secondary[row] = 1;
  refuse_texts(parts, summed, kValorReconocido);
  refuse_texts(parts, summed & secondary, kFactorSecundarioVerif);
  refuse_texts(parts, summed & !secondary, kFactorTerciarioVerif);
  const Column& value = parts[kValorReconocido];
  Column part_value(parts.rows());
  for (std::size_t row = 0; row < parts.rows(); ++row) {
    if (value[row].is_text() || share[row].is_text()) continue;  // reaches no table
    part_value[row] = multiply(value[row], share[row]);
  }
  parts.set(kValorReconocido, std::move(part_value));

  return stack(sheet.filter(!three_winding), parts);
}

}  // namespace brae::summary
