// Module 1: the valuation run over an adjusted inventory workbook.
#pragma once

#include <cstddef>
#include <functional>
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

//! Takes a sheet of the valued workbook as soon as it is ready: its place in
//! the inventory's sheet order (reference::format_inv()), its name and its
//! table. Called on the thread that made the sheet, for several sheets at once.
using ValuedSheetSink =
    std::function<void(std::size_t place, const std::string& sheet, Table valued)>;

//! val_inv_BRAE on an inventory the run owns, so that no sheet outlives its
//! use: each input sheet is dropped once its rule has run, and each sheet of
//! the valued workbook goes to `take` as soon as it is made instead of being
//! held until the end. The progress lines and the failure that ends the run
//! are those of val_inv_BRAE; what `take` throws ends the run once every sheet
//! is valued, after the line that announces the saving (the first such
//! failure in sheet order).
void value_inventory(Workbook dfs, const ReferenceInputs& inputs,
                     const reference::Catalogues& catalogues, std::ostream& out,
                     const ValuedSheetSink& take);

//! Reads the inventory's sheets (reference::format_inv(), in that order),
//! handing each, by its place in that order, to the function it is given as
//! soon as the sheet is settled, in their order, while the later sheets are
//! still being read. Its failure is the reading's.
using SheetsAsRead =
    std::function<void(const std::function<void(std::size_t place, Table sheet)>&)>;

//! value_inventory on an inventory still being read: each sheet's rule starts
//! as soon as the sheets it needs have come, while the later ones are being
//! read. A failure of `read` is raised in place of any of the valuation's, with
//! no line printed, once no work of the run is left running; otherwise the
//! lines, the valued sheets and the failure are value_inventory's on the
//! sheets read. `file_name` names the inventory in errors.
void value_inventory_as_read(const SheetsAsRead& read, std::string file_name,
                             const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                             std::ostream& out, const ValuedSheetSink& take);

//! Reads the eleven sheets of the upload, each handed to `settled` as the
//! reading settles it (xlsx::read_workbook_bytes), while the digest of its bytes
//! is taken; gives the upload's identity. A failure to take the digest is raised
//! before one of the reading.
reference::InputFile read_upload(std::string_view upload, const std::string& file_name,
                                 const std::function<void(std::size_t, Table)>& settled);

//! The module-1 action: the upload read as read_upload reads it, its sheets
//! valued as they are read (value_inventory_as_read), and the valued workbook
//! as xlsx bytes, with its totals. The bytes are let go once the sheets are
//! read. A failure to take the digest comes first, then one of the reading.
ValuedUpload value_upload(std::string upload, const std::string& file_name,
                          const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                          std::ostream& out);
//! The same for bytes the caller holds (a file mapped in place): `let_go` is
//! called once the sheets are read, when the bytes are no longer looked at.
ValuedUpload value_upload_in_place(std::string_view upload, const std::function<void()>& let_go,
                                   const std::string& file_name, const ReferenceInputs& inputs,
                                   const reference::Catalogues& catalogues, std::ostream& out);

}  // namespace brae::valuation
