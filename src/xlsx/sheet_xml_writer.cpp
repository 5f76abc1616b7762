// Worksheet XML for a Table, generated row by row.
#include "xlsx/sheet_xml_writer.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#include "table/error.hpp"
#include "table/parallel.hpp"
#include "xlsx/sheet_name_rules.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/xml_text_escape.hpp"

namespace brae::xlsx {
namespace {

constexpr std::size_t kMaxCellText = 32'767;  // characters (UTF-16 units)
constexpr std::size_t kChunkBytes = 1 << 18;  // XML counted at a time while measuring
constexpr std::size_t kRowsPerMeasuringSlice = 1 << 14;
constexpr std::size_t kBlockBytes = 1 << 20;  // about this much XML per block
constexpr std::size_t kCellBytesGuess = 24;   // a typical cell's XML
// The longest forms of a number: std::to_chars of an int64 or of a double.
constexpr std::size_t kMostNumberBytes = 24;
constexpr std::size_t kMostRowNumberBytes = 7;  // rows stop at 1,048,576

constexpr std::string_view kPrologueStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"";
constexpr std::string_view kDimensionEnd = "\"/>";
constexpr std::string_view kSheetDataStart = "<sheetData>";
constexpr std::string_view kEpilogue = "</sheetData></worksheet>";
constexpr std::string_view kCellStart = "<c r=\"";
constexpr std::string_view kNumberOpen = "><v>";
constexpr std::string_view kNumberClose = "</v></c>";
constexpr std::string_view kTextOpen = " t=\"inlineStr\"><is><t>";
constexpr std::string_view kSpacedTextOpen = " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
constexpr std::string_view kTextClose = "</t></is></c>";
constexpr std::string_view kRowStart = "<row r=\"";
constexpr std::string_view kRowOpen = "\">";
constexpr std::string_view kRowClose = "</row>";

// Takes a column counted from 0. Letters have no zero digit, hence the n - 1 in each step: column
// 25 gives "Z", and column 26 starts with n = 27, yields "A", continues with n = 1 and yields
// "AA".
std::string column_letters(std::size_t column) {
  std::string s;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

void append_integer(std::string& out, std::int64_t value) {
  char digits[24];
  // The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot run out
  // of room and its error code is not checked.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Shortest decimal form that reads back to the same double.
void append_fraction(std::string& out, double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// <c r="B7 then what ends the reference: its closing quote, followed by
// s="3" when the column has a style.
void begin_cell(std::string& out, const std::string& letters, std::string_view row,
                std::string_view attributes) {
  out += kCellStart;
  out += letters;
  out += row;
  out += attributes;
}

void append_number(std::string& out, const Cell& value) {
  if (value.is_int()) {
    append_integer(out, value.as_int());
  } else {
    append_fraction(out, value.as_double());
  }
}

void append_number_cell(std::string& out, const std::string& letters, std::string_view row,
                        std::string_view attributes, const Cell& value) {
  begin_cell(out, letters, row, attributes);
  out += kNumberOpen;
  append_number(out, value);
  out += kNumberClose;
}

void append_text_cell(std::string& out, const std::string& letters, std::string_view row,
                      std::string_view attributes, std::string_view text) {
  begin_cell(out, letters, row, attributes);
  out += needs_space_preserved(text) ? kSpacedTextOpen : kTextOpen;
  append_escaped_text(out, text);
  out += kTextClose;
}

void append_cell(std::string& out, const std::string& letters, std::string_view row,
                 std::string_view attributes, const Cell& value) {
  switch (value.kind()) {
    case Kind::Empty:
      return;
    case Kind::Int:
      return append_number_cell(out, letters, row, attributes, value);
    case Kind::Float:
      // An infinity has no numeric form in a cell, so it is written as the text "inf" or "-inf".
      if (std::isinf(value.as_double())) {
        return append_text_cell(out, letters, row, attributes,
                                value.as_double() > 0 ? "inf" : "-inf");
      }
      return append_number_cell(out, letters, row, attributes, value);
    case Kind::Text:
      return append_text_cell(out, letters, row, attributes, value.as_text());
  }
}

std::string cell_attributes(CellStyle style) {
  if (style == CellStyle::Plain) return "\"";
  // The enumerator's own value becomes the style index, so the values of CellStyle must agree with
  // the order of the cell formats in the workbook's styles.
  return "\" s=\"" + std::to_string(static_cast<unsigned>(style)) + "\"";
}

bool too_long_for_a_cell(std::string_view text) noexcept {
  // UTF-8 never uses fewer bytes than UTF-16 uses units, so the cheap size test settles most texts
  // and only long ones are counted. A text of 32,767 "é" has 65,534 bytes but is still accepted.
  return text.size() > kMaxCellText && utf16_length(text) > kMaxCellText;
}

// Takes column and row counted from 0 on the sheet, header included: column 1 and row 4 are
// reported as "B5".
[[noreturn]] void refuse_long_text(const std::string& sheet, std::size_t column, std::size_t row,
                                   std::string_view text) {
  throw Error(
      "La celda " +
      cell_reference(static_cast<std::uint32_t>(column + 1), static_cast<std::uint32_t>(row + 1)) +
      " de la hoja \"" + sheet + "\" tiene un texto de " + std::to_string(utf16_length(text)) +
      " caracteres; una celda xlsx admite como máximo " + std::to_string(kMaxCellText) + ".");
}

}  // namespace

void check_cell_texts(const Table& table, const std::string& sheet, bool row_labels) {
  const std::size_t offset = row_labels ? 1 : 0;
  // Names are checked before any value because they stand in sheet row 1, ahead of all table rows
  // in reading order.
  for (std::size_t c = 0; c < table.width(); ++c) {
    if (too_long_for_a_cell(table.columns()[c])) {
      refuse_long_text(sheet, c + offset, 0, table.columns()[c]);
    }
  }
  // The first offending cell in reading order: the earliest row, then column.
  std::size_t first_row = table.rows();
  std::size_t first_column = 0;
  for (std::size_t c = 0; c < table.width(); ++c) {
    const Column& column = table.column(c);
    // The bound shrinks with each find, so later columns are searched only above the earliest
    // offending row. After a find at row 8 in column 0, column 1 is searched in rows 0 to 7; a tie
    // in one row therefore keeps the leftmost column.
    for (std::size_t r = 0; r < first_row; ++r) {
      if (column[r].is_text() && too_long_for_a_cell(column[r].as_text())) {
        first_row = r;
        first_column = c;
        break;
      }
    }
  }
  if (first_row < table.rows()) {
    // The added 1 steps over the header row: table row 3 is passed as 4 and reported as sheet row
    // 5.
    refuse_long_text(sheet, first_column + offset, first_row + 1,
                     table.column(first_column)[first_row].as_text());
  }
}

SheetXmlWriter::SheetXmlWriter(const Table& table, bool row_labels, WorksheetLook look)
    : table_(table), row_labels_(row_labels), look_(std::move(look)) {
  const std::size_t written = table.width() + (row_labels ? 1 : 0);
  // The look's lists are indexed by written column, with the label column first when there is one.
  // Resizing them to that width keeps every later lookup in range, whatever length the caller
  // supplied.
  look_.name_styles.resize(written, CellStyle::Plain);
  look_.value_styles.resize(written, CellStyle::Plain);
  look_.names_as_numbers.resize(written, false);
  letters_.reserve(written);
  value_attributes_.reserve(written);
  for (std::size_t c = 0; c < written; ++c) {
    letters_.push_back(column_letters(c));
    value_attributes_.push_back(cell_attributes(look_.value_styles[c]));
  }
  // With 9 written columns this is 1,048,576 / (24 * 10) = 4,369 rows. The minimum of 1 keeps very
  // wide tables moving and prevents a division by zero in block_count.
  rows_per_block_ = std::max<std::size_t>(1, kBlockBytes / (kCellBytesGuess * (written + 1)));
}

std::size_t SheetXmlWriter::block_count() const noexcept {
  // The header counts as a row, so a table without rows still gets one block, which carries both
  // prologue and closing tags.
  const std::size_t spreadsheet_rows = table_.rows() + 1;
  return (spreadsheet_rows + rows_per_block_ - 1) / rows_per_block_;
}

void SheetXmlWriter::append_block(std::string& out, std::size_t block) const {
  const std::size_t last_row = table_.rows() + 1;
  // Sheet rows count from 1 and "end" is exclusive. With 10,000 table rows and 4,369 rows per
  // block, block 2 starts at row 8,739 and ends before row 10,002.
  const std::size_t first = 1 + block * rows_per_block_;
  const std::size_t end = std::min(last_row + 1, first + rows_per_block_);
  if (block == 0) append_prologue(out);
  for (std::size_t row = first; row < end; ++row)
    append_row(out, row);
  if (end == last_row + 1) out += kEpilogue;
}

void SheetXmlWriter::append_prologue(std::string& out) const {
  out += kPrologueStart;
  out += "A1";
  // A range is written only when it spans more than one cell: 3 columns and 10 table rows give
  // "A1:C11", while a single column without rows stays "A1".
  if (!letters_.empty() && (letters_.size() > 1 || table_.rows() > 0)) {
    out += ':';
    out += letters_.back();
    append_integer(out, static_cast<std::int64_t>(table_.rows() + 1));
  }
  out += kDimensionEnd;
  out += look_.views_and_columns;
  out += kSheetDataStart;
}

void SheetXmlWriter::append_row(std::string& out, std::size_t row) const {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, row).ptr;
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  const std::size_t row_start = out.size();
  out += kRowStart;
  out += number;
  out += kRowOpen;
  const std::size_t cells_start = out.size();
  const std::size_t offset = row_labels_ ? 1 : 0;
  if (row == 1) {
    append_names(out, number);
  } else {
    const std::size_t r = row - 2;
    if (row_labels_) {
      append_number_cell(out, letters_[0], number, value_attributes_[0], Cell(table_.labels()[r]));
    }
    for (std::size_t c = 0; c < table_.width(); ++c)
      append_cell(out, letters_[c + offset], number, value_attributes_[c + offset],
                  table_.column(c)[r]);
  }
  if (out.size() == cells_start) {
    out.resize(row_start);  // a row without cells is left out
    return;
  }
  out += kRowClose;
}

// The header row: each name as a text, or as the number it spells where the
// look says so; the label column has no name, so no cell.
void SheetXmlWriter::append_names(std::string& out, std::string_view row) const {
  const std::size_t offset = row_labels_ ? 1 : 0;
  for (std::size_t c = 0; c < table_.width(); ++c) {
    const std::size_t w = c + offset;
    const std::string attributes = cell_attributes(look_.name_styles[w]);
    const std::string& name = table_.columns()[c];
    if (look_.names_as_numbers[w]) {
      begin_cell(out, letters_[w], row, attributes);
      out += "><v>";
      // The name is copied without escaping, so the flag may be set only for names that are plain
      // numbers.
      out += name;
      out += "</v></c>";
    } else {
      append_text_cell(out, letters_[w], row, attributes, name);
    }
  }
}

std::uint64_t SheetXmlWriter::measured_size() {
  // The size is computed once and kept, so it does not follow later changes to the table.
  if (measured_known_) return measured_;
  std::string part;
  // The fixed parts and the header row are counted here, once, because the parallel loop covers
  // table rows only.
  append_prologue(part);
  append_row(part, 1);
  part += kEpilogue;
  std::atomic<std::uint64_t> total{part.size()};
  detail::parallel_for(table_.rows(), kRowsPerMeasuringSlice,
                       [&](std::size_t begin, std::size_t end) {
                         std::string rows;
                         rows.reserve(kChunkBytes * 2);
                         std::uint64_t bytes = 0;
                         for (std::size_t r = begin; r < end; ++r) {
                           append_row(rows, r + 2);
                           // Each slice formats into its own buffer and empties it after about 256
                           // KiB, so measuring never holds the whole sheet in memory.
                           if (rows.size() >= kChunkBytes) {
                             bytes += rows.size();
                             rows.clear();
                           }
                         }
                         // Adds what is still in the buffer too. Slices may finish in any order,
                         // as the atomic total is only a sum.
                         total += bytes + rows.size();
                       });
  measured_ = total.load();
  measured_known_ = true;
  return measured_;
}

// Each row at its longest (every cell written, the longest row number), each
// number cell with the longest number, each text cell spaced and with every
// byte escaped at its longest; the prologue and the names row as they are.
std::uint64_t SheetXmlWriter::size_bound() const {
  std::string fixed;
  append_prologue(fixed);
  append_row(fixed, 1);
  fixed += kEpilogue;
  std::uint64_t total = fixed.size();
  const std::uint64_t rows = table_.rows();
  total += rows * (kRowStart.size() + kMostRowNumberBytes + kRowOpen.size() + kRowClose.size());
  const std::size_t offset = row_labels_ ? 1 : 0;
  const auto cell_start = [&](std::size_t written) -> std::uint64_t {
    return kCellStart.size() + letters_[written].size() + kMostRowNumberBytes +
           value_attributes_[written].size();
  };
  const std::uint64_t number_tail = kNumberOpen.size() + kMostNumberBytes + kNumberClose.size();
  const std::uint64_t text_tail = kSpacedTextOpen.size() + kTextClose.size();
  // An infinite number is the text "inf" or "-inf", which needs no escape.
  const std::uint64_t other_tail = std::max<std::uint64_t>(number_tail, text_tail + 4);
  if (row_labels_) total += rows * (cell_start(0) + number_tail);
  for (std::size_t c = 0; c < table_.width(); ++c) {
    total += rows * cell_start(c + offset);
    for (const Cell& value : table_.column(c)) {
      total += value.is_text() ? text_tail + kMostEscapedBytesPerByte * value.as_text().size()
                               : other_tail;
    }
  }
  return total;
}

}  // namespace brae::xlsx
