// The module-1 action: the eleven inventory sheets are read from the upload in
// memory (nothing is saved), valued, and written as one xlsx file in memory,
// without a row-label column, in the valued workbook's look and naming its
// inputs, with the totals of the run's report. Any failure is an Error and
// nothing is returned.
#include "reference/parameters.hpp"
#include "valuation/valuation.hpp"
#include "valuation/valued_workbook_look.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::valuation {

ValuedUpload value_upload(std::string_view upload, const std::string& file_name,
                          const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                          std::ostream& out) {
  xlsx::ReadOptions read;
  read.sheets = reference::format_inv();
  const Workbook inventory = xlsx::read_workbook_bytes(upload, file_name, read);
  const Workbook valued = val_inv_BRAE(inventory, inputs, catalogues, out);
  ValuedUpload result;
  result.bytes = xlsx::write_workbook(
      valued, valued_workbook_options(valued, reference::identify_bytes(file_name, upload), inputs,
                                      catalogues.identity));
  result.totals = run_totals(valued);
  return result;
}

}  // namespace brae::valuation
