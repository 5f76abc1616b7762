// The frame of the simple sheet rules; see simple_rule.hpp.
#include "valuation/simple_rule.hpp"

#include "reference/catalogues.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/cross_reference.hpp"
#include "valuation/residual_value.hpp"
#include "valuation/unit_level.hpp"

namespace brae::valuation {

using namespace reference::names;

void refuse_texts_as_read(const Table& rows, const std::vector<std::string>& columns,
                          const std::vector<std::string>& brafo_columns) {
  // Without the inventory type column the mask is all 0, so the columns in `brafo_columns` then
  // refuse nothing.
  const Mask brafo =
      rows.has(kTipoInventario) ? eq(rows[kTipoInventario], Cell(kBRAFO)) : Mask(rows.rows(), 0);
  const auto refuse = [&](const std::string& column, bool brafo_only) {
    if (!rows.has(column)) return;
    const Column& values = rows[column];
    for (std::size_t r = 0; r < values.size(); ++r) {
      // Only text is refused; a cell of another kind passes. The first text found throws, so later
      // rows and columns go unreported.
      if (!values[r].is_text() || (brafo_only && !brafo[r])) continue;
      throw ErrorPlace()
          .sheet(rows.name())
          .column(column)
          .row(rows, r)
          .value(values[r])
          .error("no es un número");
    }
  };
  for (const std::string& column : columns)
    refuse(column, false);
  for (const std::string& column : brafo_columns)
    refuse(column, true);
}

Table value_simple_sheet(const Table& rows, RunState& state, const SimpleRule& rule) {
  const std::string sheet(rule.sheet);
  refuse_texts_as_read(rows, rule.read_as_is, rule.read_as_is_brafo);
  Table df = [&] {  // the cross-referenced copy is dropped once joined
    Table crossed = get_BRAFO_data(rows, state.bra0, sheet);
    crossed.set_name(sheet);
    return reference::df_cost_inst(state.catalogues, crossed, rule.catalogue_sheet);
  }();
  df.set_name(sheet);
  // Cleaning comes before the check and the formula, so `rule.check` and `rule.value` both work on
  // cleaned operands.
  clean_cols(df, rule.cleaned, sheet, state.out);
  rule.check(df);
  // Set before `rule.value` runs, so a formula can read "NT". No fold applies here: the code
  // "N5L93" gives level 5, not 4.
  df.set(kNT, unit_level(df[kUnidadConstructiva], LevelFold::None));
  df.set(kValorReconocido, rule.value(df));
  // The residual step comes last because it is handed the sheet with "ValorReconocido" already set
  // on every row, BRAFO rows included.
  return get_BRAFO_val(df, sheet, state.BRA0_base_year);
}

}  // namespace brae::valuation
