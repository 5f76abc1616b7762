// The module-1 action: the eleven inventory sheets are read from the upload in
// memory (nothing is saved) while its digest is taken, valued, and written as
// one xlsx file in memory, without a row-label column, in the valued
// workbook's look and naming its inputs, with the totals of the run's report.
// Each valued sheet is written, and its totals taken, as soon as it is made,
// and its table dropped, so the run never holds the whole valued workbook. Any
// failure is an Error and nothing is returned.
#include <optional>
#include <vector>

#include "reference/parameters.hpp"
#include "valuation/valuation.hpp"
#include "valuation/valued_workbook_look.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::valuation {

ReadUpload read_upload(std::string_view upload, const std::string& file_name) {
  ReadUpload read;
  read.file = reference::identify_bytes_while(file_name, upload, [&] {
    xlsx::ReadOptions sheets;
    sheets.sheets = reference::format_inv();
    read.sheets = xlsx::read_workbook_bytes(upload, file_name, sheets);
  });
  return read;
}

ValuedUpload value_read_upload(ReadUpload upload, const ReferenceInputs& inputs,
                               const reference::Catalogues& catalogues, std::ostream& out) {
  const xlsx::WriteOptions options = valued_file_options(upload.file, inputs, catalogues.identity);
  // By place in the sheet order: the sheet written and its totals.
  std::vector<std::optional<xlsx::WrittenSheet>> written(reference::format_inv().size());
  std::vector<RunTotals> totals(written.size());
  value_inventory(std::move(upload.sheets), inputs, catalogues, out,
                  [&](std::size_t place, const std::string& sheet, Table valued) {
                    add_totals(totals[place], sheet, valued);
                    const xlsx::SheetLook look = valued_sheet_look(sheet, valued);
                    written[place] = xlsx::write_sheet(sheet, valued, &look, options);
                  });
  ValuedUpload result;
  std::vector<xlsx::WrittenSheet> sheets;
  for (std::size_t place = 0; place < written.size(); ++place) {
    if (!written[place]) continue;
    sheets.push_back(std::move(*written[place]));
    for (auto& sheet : totals[place].sheets)
      result.totals.sheets.push_back(std::move(sheet));
    for (auto& sheet : totals[place].valued_sheets)
      result.totals.valued_sheets.push_back(std::move(sheet));
  }
  result.bytes = xlsx::write_workbook(std::move(sheets), options);
  return result;
}

ValuedUpload value_upload(std::string upload, const std::string& file_name,
                          const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                          std::ostream& out) {
  ReadUpload read = read_upload(upload, file_name);
  // The bytes are of no use once the sheets are read: their memory goes back
  // before the valuation, the run's largest part.
  std::string().swap(upload);
  return value_read_upload(std::move(read), inputs, catalogues, out);
}

}  // namespace brae::valuation
