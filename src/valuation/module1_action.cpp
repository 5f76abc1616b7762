// The module-1 action: the eleven inventory sheets are read from the upload in
// memory (nothing is saved) while its digest is taken, valued as they are read,
// and written as one xlsx file in memory, without a row-label column, in the
// valued workbook's look and naming its inputs, with the totals of the run's
// report. Each valued sheet is written, and its totals taken, as soon as it is
// made, and its table dropped, so the run never holds the whole valued
// workbook. Any failure is an Error and nothing is returned.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reference/parameters.hpp"
#include "valuation/valuation.hpp"
#include "valuation/valued_workbook_look.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"

namespace brae::valuation {

reference::InputFile read_upload(std::string_view upload, const std::string& file_name,
                                 const std::function<void(std::size_t, Table)>& settled) {
  return reference::identify_bytes_while(file_name, upload, [&] {
    xlsx::ReadOptions sheets;
    sheets.sheets = reference::format_inv();
    xlsx::read_workbook_bytes(upload, file_name, sheets, settled);
  });
}

namespace {

// The valued sheets written, each as soon as it is made, and their totals, by
// place in the sheet order.
class WrittenSheets {
 public:
  explicit WrittenSheets(xlsx::WriteOptions options)
      : options_(std::move(options)),
        written_(reference::format_inv().size()),
        totals_(written_.size()) {}

  ValuedSheetSink sink() {
    return [this](std::size_t place, const std::string& sheet, Table valued) {
      add_totals(totals_[place], sheet, valued);
      const xlsx::SheetLook look = valued_sheet_look(sheet, valued);
      written_[place] = xlsx::write_sheet(sheet, valued, &look, options_);
    };
  }

  //! The workbook of the sheets written, in their order, with its totals.
  ValuedUpload workbook(const xlsx::WriteOptions& options) {
    ValuedUpload result;
    std::vector<xlsx::WrittenSheet> sheets;
    for (std::size_t place = 0; place < written_.size(); ++place) {
      if (!written_[place]) continue;
      sheets.push_back(std::move(*written_[place]));
      for (auto& sheet : totals_[place].sheets)
        result.totals.sheets.push_back(std::move(sheet));
      for (auto& sheet : totals_[place].valued_sheets)
        result.totals.valued_sheets.push_back(std::move(sheet));
    }
    result.bytes = xlsx::write_workbook(std::move(sheets), options);
    return result;
  }

 private:
  const xlsx::WriteOptions options_;
  std::vector<std::optional<xlsx::WrittenSheet>> written_;
  std::vector<RunTotals> totals_;
};

}  // namespace

ValuedUpload value_upload_in_place(std::string_view upload, const std::function<void()>& let_go,
                                   const std::string& file_name, const ReferenceInputs& inputs,
                                   const reference::Catalogues& catalogues, std::ostream& out) {
  // The sheets are written before the upload's digest is known: only the
  // workbook's properties name it.
  xlsx::WriteOptions sheet_options = valued_file_options({}, inputs, catalogues.identity);
  sheet_options.properties.reset();
  WrittenSheets written(std::move(sheet_options));
  reference::InputFile file;
  // Each sheet is valued as soon as the reading has settled it, while the
  // digest is taken and the later sheets are read.
  value_inventory_as_read(
      [&](const std::function<void(std::size_t, Table)>& settled) {
        file = read_upload(upload, file_name, settled);
        // The bytes are of no use once the sheets are read: their memory goes
        // back while the sheets are valued, the run's largest part.
        let_go();
      },
      file_name, inputs, catalogues, out, written.sink());
  return written.workbook(valued_file_options(file, inputs, catalogues.identity));
}

ValuedUpload value_upload(std::string upload, const std::string& file_name,
                          const ReferenceInputs& inputs, const reference::Catalogues& catalogues,
                          std::ostream& out) {
  return value_upload_in_place(
      upload, [&] { std::string().swap(upload); }, file_name, inputs, catalogues, out);
}

}  // namespace brae::valuation
