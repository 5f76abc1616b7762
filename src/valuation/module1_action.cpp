// The module-1 action: the eleven inventory sheets are read from the upload in
// memory (nothing is saved), valued, and written as one xlsx file in memory,
// without a row-label column. Any failure is an Error and nothing is returned.
#include "reference/parameters.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::valuation {

std::string value_upload(std::string_view upload, const std::string& file_name,
                         const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                         std::ostream& out) {
  xlsx::ReadOptions read;
  read.sheets = reference::format_inv();
  const Workbook inventory = xlsx::read_workbook_bytes(upload, file_name, read);
  const Workbook valued = val_inv_BRAE(inventory, inputs, catalogues, out);
  xlsx::WriteOptions write;
  write.row_labels = false;
  return xlsx::write_workbook(valued, write);
}

}  // namespace brae::valuation
