// The state one valuation run carries from sheet to sheet. Created when the run
// starts, dropped when it ends; nothing of it outlives the request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "table/workbook.hpp"
#include "valuation/residual_value.hpp"

namespace brae::valuation {

//! The reference workbooks a run takes from the store once, at its start. They
//! are shared and never changed: a setup that replaces them meanwhile does not
//! affect the run that holds them.
struct ReferenceInputs {
  std::shared_ptr<const Workbook> bra0;    //!< empty workbook when none is loaded
  std::shared_ptr<const Workbook> listas;  //!< empty workbook when none is loaded
  //! The files they were read from, recorded in the valued workbook; no name
  //! when none is loaded.
  reference::InputFile bra0_file{};
  reference::InputFile listas_file{};
};

//! The run's own tables, and references to what the run's caller owns: the
//! reference workbooks (held alive by the caller's ReferenceInputs), the
//! catalogues and the output stream must remain live, and the workbooks and
//! catalogues unchanged, while this RunState is in use; a run does not outlive
//! its request, and neither does its state.
struct RunState {
  const Workbook& bra0;
  const Workbook& listas;
  const reference::Catalogues& catalogues;
  std::int64_t BRA0_base_year = kDefaultBaseYear;
  //! The line table, set when "formato3_basicaLineas" passes through.
  std::optional<Table> ln_fr7;
  //! The valued transformer sheet; absent when that sheet was skipped.
  std::optional<Table> BRAE_tf;
  //! Progress and warning lines, one per line, flushed.
  std::ostream& out;
  //! The inventory's file name, for the errors that name it; empty when unknown.
  std::string inventory_file = {};
  //! Called by a sheet's rule once it reads the rows it was given no more (they
  //! are joined into a table of its own): a run that owns them drops them then
  //! rather than holding them through the rest of the rule.
  std::function<void()> rows_done = {};
};

}  // namespace brae::valuation
