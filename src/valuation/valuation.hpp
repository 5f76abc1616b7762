// Module 1: the valuation run over an adjusted inventory workbook.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "valuation/run_state.hpp"
#include "valuation/run_totals.hpp"

namespace brae::valuation {

//! Values the eleven sheets of `dfs` (not changed) with the reference inputs and
//! catalogues, printing the progress lines to `out`; returns the valued workbook
//! in sheet order. Any failure is an Error that ends the run.
Workbook val_inv_BRAE(const Workbook& dfs, const ReferenceInputs& inputs,
                      const reference::Catalogues& catalogues, std::ostream& out);

//! What the module-1 computation returns: the valued workbook as xlsx bytes and
//! its totals.
struct ValuedUpload {
  std::string bytes;
  RunTotals totals;
};

//! The module-1 action: reads the eleven sheets of the upload, values them and
//! returns the valued workbook as xlsx bytes, with its totals.
ValuedUpload value_upload(std::string_view upload, const std::string& file_name,
                          const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                          std::ostream& out);

}  // namespace brae::valuation
