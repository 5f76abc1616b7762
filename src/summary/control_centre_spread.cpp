// The control-centre sheet in the summary: a control centre serves the whole
// network of the operator, so its recognised value is summed by inventory type
// and entry year and spread in equal parts over the substation levels, filed
// under category 10. The sheet's own levels and categories play no part.
//
// Values to spread with no substation level to spread them over (no
// substation rows, or none at level 2 to 5) end the run: leaving them out
// would make the summary silently short.
#include "reference/names.hpp"
#include "summary/steps.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"

namespace brae::summary {

using namespace reference::names;

Table spread_control_centres(const Table& sheet, const std::optional<SubstationLevels>& levels) {
  sheet.require({kTipoInventario, kAnoEntrada, kValorReconocido});
  // Only the rows of the three types with a year reach a table; the values of
  // the others are never read.
  const Mask to_spread = spread_rows(sheet);
  refuse_texts(sheet, to_spread, kValorReconocido);

  Table spread(sheet.name(), {kTipoInventario, kAnoEntrada, kNT, kValorReconocido, kCategoria});
  // Ascending by type, then year.
  const Table groups =
      group_sum(sheet.filter(to_spread), {kTipoInventario, kAnoEntrada}, kValorReconocido);
  if (groups.rows() == 0) return spread;

  const Column& types = groups.column(0);
  const Column& years = groups.column(1);
  const Column& sums = groups.column(2);
  if (!levels || levels->nt_len == 0) {
    throw ErrorPlace()
        .sheet(sheet.name())
        .error(
            "hay valores de centros de control que repartir entre los niveles de tensión, pero la "
            "hoja \"" +
            std::string(kHojaUCSE) +
            "\" no tiene ninguna fila de nivel 2, 3 o 4 entre los que repartirlos");
  }

  const Cell parts = Cell::integer(static_cast<std::int64_t>(levels->nt_len));
  spread.reserve(groups.rows() * levels->nt_len);
  for (std::size_t group = 0; group < groups.rows(); ++group) {
    const Cell share = divide(sums[group], parts);
    for (const std::int64_t level : levels->nt_values) {
      spread.add_row({types[group], years[group], Cell::integer(level), share,
                      Cell::integer(kControlCentreCategory)});
    }
  }
  return spread;
}

Mask spread_rows(const Table& sheet) {
  Mask spread = not_empty(sheet[kAnoEntrada]);
  const Column& types = sheet[kTipoInventario];
  for (std::size_t row = 0; row < spread.size(); ++row)
    spread[row] = spread[row] && is_summed_type(types[row]);
  return spread;
}

}  // namespace brae::summary
