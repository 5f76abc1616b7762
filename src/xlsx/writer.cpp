// Writing workbooks: every limit of the format is checked before anything is
// written (sheet names, rows and columns of each table, length of each text);
// then the package is zipped, in memory for write_workbook, or into a private
// file beside the target that is renamed onto it once complete. A failure
// leaves no file behind.
#include "xlsx/writer.hpp"

#include <zip.h>

#include <memory>

#include "table/error.hpp"
#include "xlsx/sheet_name_rules.hpp"
#include "xlsx/sheet_xml_writer.hpp"
#include "xlsx/temporary_file.hpp"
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

void check_writable(const Workbook& workbook, const WriteOptions& options) {
  check_sheet_names(workbook.sheet_names());
  for (const std::string& name : workbook.sheet_names()) {
    // Tab, newline and carriage return pass, because the attribute escaping has character
    // references for them.
    if (has_character_outside_xml(name)) {
      throw Error("El nombre de hoja \"" + name +
                  "\" contiene un carácter de control, que no se admite en nombres de hoja.");
    }
  }
  // Sizes are compared for the whole workbook before the first call to check_cell_texts, so an
  // oversized last sheet is reported ahead of a bad text in the first.
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    check_fits(workbook.at(s), workbook.sheet_names()[s], options.row_labels);
  }
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    check_cell_texts(workbook.at(s), workbook.sheet_names()[s], options.row_labels);
  }
}

struct SourceFree {
  void operator()(zip_source_t* source) const noexcept { zip_source_free(source); }
};

// The reason is copied into a string first, because zip_error_fini releases the text libzip
// returned.
[[noreturn]] void fail_in_memory(zip_error_t& error) {
  const std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  throw Error("No se pudo preparar el libro xlsx en memoria: " + reason + ".");
}

// Works only once the archive is closed, since that is when libzip writes into the buffer.
std::string buffer_bytes(zip_source_t* buffer) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) < 0 || zip_source_open(buffer) < 0) {
    throw Error("No se pudo leer el libro xlsx recién escrito.");
  }
  std::string bytes(st.size, '\0');
  // A read shorter than the stated size counts as failure, and the sign is tested before the cast
  // to unsigned.
  const zip_int64_t got = zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
    throw Error("No se pudo leer el libro xlsx recién escrito.");
  }
  return bytes;
}

}  // namespace

std::string write_workbook(const Workbook& workbook, const WriteOptions& options) {
  check_writable(workbook, options);
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail_in_memory(error);
  // If this fails the source still belongs to `buffer`, which frees it; if it succeeds the archive
  // takes over that reference.
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) fail_in_memory(error);
  zip_error_fini(&error);
  zip_source_keep(buffer.get());  // the archive's close would free it otherwise
  write_package(archive, workbook, options);
  return buffer_bytes(buffer.get());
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
