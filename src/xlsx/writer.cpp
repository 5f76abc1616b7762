// Writing workbooks: every limit of the format is checked before anything is
// written (sheet names, rows and columns of each table, length of each text);
// then the package is zipped, in memory for write_workbook, or into a private
// file beside the target that is renamed onto it once complete. A failure
// leaves no file behind. A sheet written ahead is checked, and its XML
// deflated, on its own; its name is checked with the others when the workbook
// is put together.
#include "xlsx/writer.hpp"

#include <zip.h>

#include <memory>

#include "table/error.hpp"
#include "xlsx/memory_archive.hpp"
#include "xlsx/sheet_deflater.hpp"
#include "xlsx/sheet_name_rules.hpp"
#include "xlsx/sheet_xml_writer.hpp"
#include "xlsx/temporary_file.hpp"
#include "xlsx/worksheet_look.hpp"
#include "xlsx/xlsx_package.hpp"
#include "xlsx/xml_text_escape.hpp"

namespace brae::xlsx {
namespace {

// Both public functions run the same sequence: check_writable, open an empty archive,
// write_package, then hand over the result. They differ only in where libzip puts the bytes: a
// growing memory buffer that is read back, or a temporary path that is then moved. write_package
// either closes the archive or throws, so the step after it deals with a finished workbook.
// Failures reported here are Errors with Spanish messages that name the sheet or file, or give
// libzip's reason.
constexpr std::size_t kMaxRows = 1'048'576;  // header included
constexpr std::size_t kMaxColumns = 16'384;

// The header takes one row and the labels one column: 1,048,575 table rows pass and 1,048,576 do
// not, while a table 16,384 columns wide fits only without labels.
void check_fits(const Table& table, const std::string& sheet, bool labels) {
  const std::size_t rows = table.rows() + 1;
  const std::size_t columns = table.width() + (labels ? 1 : 0);
  if (rows > kMaxRows) {
    throw Error("La hoja \"" + sheet + "\" tiene " + std::to_string(table.rows()) +
                " filas y no cabe en una hoja xlsx (máximo " + std::to_string(kMaxRows - 1) +
                " filas además del encabezado).");
  }
  if (columns > kMaxColumns) {
    throw Error("La hoja \"" + sheet + "\" tiene " + std::to_string(columns) +
                " columnas y no cabe en una hoja xlsx (máximo " + std::to_string(kMaxColumns) +
                ").");
  }
}

void check_names(const std::vector<std::string>& names) {
  check_sheet_names(names);
  for (const std::string& name : names) {
    if (has_character_outside_xml(name)) {
      throw Error("El nombre de hoja \"" + name +
                  "\" contiene un carácter de control, que no se admite en nombres de hoja.");
    }
  }
}

void check_writable(const Workbook& workbook, const WriteOptions& options) {
  check_names(workbook.sheet_names());
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    check_fits(workbook.at(s), workbook.sheet_names()[s], options.row_labels);
  }
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    check_cell_texts(workbook.at(s), workbook.sheet_names()[s], options.row_labels);
  }
}

// Room for the parts of a workbook beside its sheets' deflated XML: the
// package's small parts and the archive's headers and directory.
constexpr std::size_t kPackageBytesBesideSheets = std::size_t{1} << 20;

// Pieces of a sheet's deflated XML: a few megabytes each, so that a piece
// given to the archive is soon released.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

}  // namespace

std::string write_workbook(const Workbook& workbook, const WriteOptions& options) {
  check_writable(workbook, options);
  MemoryArchive memory;
  write_package(memory.archive(), workbook, options);
  return memory.take_bytes();
}

WrittenSheet write_sheet(std::string name, const Table& table, const SheetLook* look,
                         const WriteOptions& options) {
  check_fits(table, name, options.row_labels);
  check_cell_texts(table, name, options.row_labels);
  const SheetXmlWriter xml(table, options.row_labels,
                           resolve_look(table, look, options.header_look, options.row_labels));
  SheetDeflater deflater(xml, kSheetDeflateLevel);
  WrittenSheet sheet{std::move(name), {}, 0, 0};
  deflater.start();
  // Read into a buffer left uninitialised, each piece kept at its own size:
  // no piece is zero-filled, nor holds more memory than its bytes.
  const std::unique_ptr<char[]> buffer(new char[kPieceBytes]);
  for (;;) {
    const std::size_t n = deflater.read(buffer.get(), kPieceBytes);
    if (n == 0) break;
    sheet.deflated.emplace_back(buffer.get(), n);
  }
  deflater.stop();
  sheet.crc = deflater.crc();
  sheet.xml_bytes = deflater.xml_bytes();
  return sheet;
}

std::string write_workbook(std::vector<WrittenSheet> sheets, const WriteOptions& options) {
  std::vector<std::string> names;
  for (const WrittenSheet& sheet : sheets)
    names.push_back(sheet.name);
  check_names(names);
  std::size_t deflated = kPackageBytesBesideSheets;
  for (const WrittenSheet& sheet : sheets) {
    for (const std::string& piece : sheet.deflated)
      deflated += piece.size();
  }
  MemoryArchive memory(deflated);
  write_package(memory.archive(), sheets, options);
  return memory.take_bytes();
}

void write_workbook_file(const Workbook& workbook, const std::filesystem::path& path,
                         const WriteOptions& options) {
  check_writable(workbook, options);
  TemporaryFile temporary = TemporaryFile::beside(path);
  int code = 0;
  zip_t* archive = zip_open(temporary.path().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    // zip_open reports a bare number, so an error object is built around it just to obtain the
    // text.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Error("No se pudo crear el libro xlsx \"" + path.string() + "\": " + reason + ".");
  }
  write_package(archive, workbook, options);
  // Reached only after the archive was closed without error; an exception earlier leaves the
  // target as it was.
  temporary.move_to(path);
}

}  // namespace brae::xlsx
