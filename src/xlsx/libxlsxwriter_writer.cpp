// The former writer, through libxlsxwriter in constant-memory mode, kept only
// to time it beside the new one in the benchmark while the change settles. Every size limit of the
// format is checked before a sheet is begun, and each text as it is written; any failure removes
// the unfinished file, so a damaged workbook never leaves this code.
#include "xlsx/libxlsxwriter_writer.hpp"

#include <xlsxwriter.h>

#include <cmath>
#include <mutex>

#include "table/error.hpp"
#include "xlsx/scratch.hpp"
#include "xlsx/sheet_name_rules.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/temporary_file.hpp"

namespace brae::xlsx {
namespace {

constexpr std::size_t kMaxCellText = 32'767;   // characters (UTF-16 units)
constexpr std::size_t kMaxRows = LXW_ROW_MAX;  // header included
constexpr std::size_t kMaxColumns = LXW_COL_MAX;
constexpr std::uint64_t kZip64Cells = 20'000'000;  // beyond this a part may pass 4 GB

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

class SheetWriter {
 public:
  SheetWriter(lxw_worksheet* sheet, const std::string& name) : sheet_(sheet), name_(name) {}

  void text(std::size_t row, std::size_t column, std::string_view value) {
    if (value.size() > kMaxCellText && utf16_length(value) > kMaxCellText) {
      throw Error(
          "La celda " +
          cell_reference(static_cast<std::uint32_t>(column + 1),
                         static_cast<std::uint32_t>(row + 1)) +
          " de la hoja \"" + name_ + "\" tiene un texto de " + std::to_string(utf16_length(value)) +
          " caracteres; una celda xlsx admite como máximo " + std::to_string(kMaxCellText) + ".");
    }
    buffer_.assign(value);
    check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row),
                                 static_cast<lxw_col_t>(column), buffer_.c_str(), nullptr));
  }
  void number(std::size_t row, std::size_t column, double value) {
    check(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row),
                                 static_cast<lxw_col_t>(column), value, nullptr));
  }
  void cell(std::size_t row, std::size_t column, const Cell& value) {
    switch (value.kind()) {
      case Kind::Empty:
        return;
      case Kind::Int:
        return number(row, column, static_cast<double>(value.as_int()));
      case Kind::Float: {
        const double v = value.as_double();
        if (std::isinf(v)) return text(row, column, v > 0 ? "inf" : "-inf");
        return number(row, column, v);
      }
      case Kind::Text:
        return text(row, column, value.as_text());
    }
  }

 private:
  void check(lxw_error error) const {
    if (error != LXW_NO_ERROR) {
      throw Error("No se pudo escribir la hoja \"" + name_ + "\": " + lxw_strerror(error) + ".");
    }
  }
  lxw_worksheet* sheet_;
  const std::string& name_;
  std::string buffer_;
};

void write_table(lxw_worksheet* sheet, const std::string& name, const Table& table, bool labels) {
  SheetWriter out(sheet, name);
  const std::size_t offset = labels ? 1 : 0;
  for (std::size_t c = 0; c < table.width(); ++c)
    out.text(0, c + offset, table.columns()[c]);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    if (labels) out.number(r + 1, 0, static_cast<double>(table.labels()[r]));
    for (std::size_t c = 0; c < table.width(); ++c)
      out.cell(r + 1, c + offset, table.column(c)[r]);
  }
}

//! libxlsxwriter stamps each workbook's creation time through gmtime(), whose
//! result lives in one buffer of the process: two workbooks finished at once
//! (two downloads served together) would share it. Finishing is taken in turn.
std::mutex& finishing_mutex() {
  static std::mutex mutex;
  return mutex;
}

// On a failure the unfinished workbook is freed without being written out.
struct WorkbookDiscarder {
  void operator()(lxw_workbook* book) const noexcept { lxw_workbook_free(book); }
};

void write_to(const Workbook& workbook, const std::filesystem::path& file,
              const WriteOptions& options) {
  check_sheet_names(workbook.sheet_names());
  std::uint64_t largest = 0;
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const Table& table = workbook.at(s);
    check_fits(table, workbook.sheet_names()[s], options.row_labels);
    largest = std::max<std::uint64_t>(largest, std::uint64_t{table.rows()} * table.width());
  }
  std::string scratch = scratch_directory().string();
  lxw_workbook_options lxw_options{};
  lxw_options.constant_memory = LXW_TRUE;
  lxw_options.tmpdir = scratch.data();
  lxw_options.use_zip64 = largest > kZip64Cells ? LXW_TRUE : LXW_FALSE;
  const std::string file_name = file.string();
  std::unique_ptr<lxw_workbook, WorkbookDiscarder> book(
      workbook_new_opt(file_name.c_str(), &lxw_options));
  if (!book) throw Error("No se pudo crear el libro xlsx \"" + file_name + "\".");
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const std::string& name = workbook.sheet_names()[s];
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), name.c_str());
    if (sheet == nullptr) throw Error("No se pudo crear la hoja \"" + name + "\".");
    write_table(sheet, name, workbook.at(s), options.row_labels);
  }
  lxw_error closed = LXW_NO_ERROR;
  {
    const std::lock_guard finishing(finishing_mutex());
    closed = workbook_close(book.release());
  }
  if (closed != LXW_NO_ERROR) {
    throw Error("No se pudo terminar el libro xlsx: " + std::string(lxw_strerror(closed)) + ".");
  }
}

}  // namespace

void write_workbook_file_libxlsxwriter(const Workbook& workbook, const std::filesystem::path& path,
                                       const WriteOptions& options) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  TemporaryFile temporary(folder, "." + path.filename().string() + ".", ".part");
  write_to(workbook, temporary.path(), options);
  temporary.move_to(path);
}

}  // namespace brae::xlsx
