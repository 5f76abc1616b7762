// The frame of the sheet rules; see sheet_frame.hpp.
#include "valuation/sheet_frame.hpp"

#include <exception>
#include <functional>

#include "reference/catalogues.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"
#include "valuation/checks.hpp"
#include "valuation/cleaning.hpp"
#include "valuation/cross_reference.hpp"
#include "valuation/infinite_values.hpp"
#include "valuation/residual_value.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// Refuses a text in the given columns of the rows as read (on BRAFO rows only
// for `brafo_columns`). Columns the sheet lacks are left to the step that reads
// them.
void refuse_texts_as_read(const Table& rows, const std::vector<std::string>& columns,
                          const std::vector<std::string>& brafo_columns) {
  const Mask brafo =
      rows.has(kTipoInventario) ? eq(rows[kTipoInventario], Cell(kBRAFO)) : Mask(rows.rows(), 0);
  const auto refuse = [&](const std::string& column, bool brafo_only) {
    if (!rows.has(column)) return;
    const Column& values = rows[column];
    for (std::size_t r = 0; r < values.size(); ++r) {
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

// The cross-reference and the catalogue join, in the sheet's order; the
// intermediate table is dropped once joined.
Table cross_referenced_and_joined(const Table& rows, RunState& state, const SheetRule& rule) {
  const std::string sheet(rule.sheet);
  if (rule.catalogue_join == CatalogueJoin::BeforeCrossReference) {
    Table joined =
        reference::df_cost_inst(state.catalogues, rows, rule.catalogue_sheet, state.inventory_file);
    return get_BRAFO_data(std::move(joined), state.bra0, sheet, state.inventory_file);
  }
  Table crossed = get_BRAFO_data(rows, state.bra0, sheet, state.inventory_file);
  crossed.set_name(sheet);
  return reference::df_cost_inst(state.catalogues, crossed, rule.catalogue_sheet,
                                 state.inventory_file);
}

// The error of a check on the rows as read, to be raised when the step that
// reads those cells comes.
std::exception_ptr found_on_the_rows_as_read(const std::function<void()>& check) {
  try {
    check();
  } catch (const Error&) {
    return std::current_exception();
  }
  return nullptr;
}

void raise(const std::exception_ptr& error) {
  if (error) std::rethrow_exception(error);
}

}  // namespace

Table value_sheet(const Table& rows, RunState& state, const SheetRule& rule) {
  const std::string sheet(rule.sheet);
  if (rows.rows() == 0) return Table(sheet);
  const SheetSteps& steps = rule.steps;
  const std::exception_ptr texts_as_read = found_on_the_rows_as_read(
      [&] { refuse_texts_as_read(rows, rule.read_as_is, rule.read_as_is_brafo); });
  const std::exception_ptr rows_as_read = found_on_the_rows_as_read([&] {
    if (steps.rows_as_read) steps.rows_as_read(rows);
  });

  Table df;
  if (steps.before_cross_reference) {
    Table prepared = rows;
    prepared.set_name(sheet);
    steps.before_cross_reference(prepared);
    df = cross_referenced_and_joined(prepared, state, rule);
  } else {
    df = cross_referenced_and_joined(rows, state, rule);
  }
  // The rows are not read from here on.
  if (state.rows_done) state.rows_done();
  df.set_name(sheet);
  if (steps.rows_as_read_at_join) raise(rows_as_read);
  if (steps.after_join) steps.after_join(df, state);

  clean_cols(df, rule.cleaned, sheet, state.out);
  raise(texts_as_read);
  if (!steps.rows_as_read_at_join) raise(rows_as_read);
  if (steps.before_check) steps.before_check(df);
  rule.check(df);
  if (rule.level) df.set(kNT, unit_level(df[kUnidadConstructiva], *rule.level));

  if (steps.before_value) steps.before_value(df, state);
  df.set(kValorReconocido, recognised_value(df, rule.value));
  if (steps.after_value) steps.after_value(df, state);

  Table valued = get_BRAFO_val(std::move(df), sheet, state.BRA0_base_year);
  // A valued sheet is named by texts, whatever the upload's header cells were.
  valued.names_as_text();
  warn_of_infinite_values(valued, state.out);
  if (steps.after_residual) steps.after_residual(valued, state);
  return valued;
}

}  // namespace brae::valuation
