// The worksheet reader: the scanner's tags become cells in column buffers, and
// the buffers become the table's columns.
#include "xlsx/sheet_reader.hpp"

#include <charconv>
#include <unordered_map>

#include "table/error.hpp"
#include "xlsx/cell_text.hpp"
#include "xlsx/column_buffer.hpp"
#include "xlsx/excel_dates.hpp"
#include "xlsx/limits.hpp"
#include "xlsx/sheet_scanner.hpp"

namespace brae::xlsx {
namespace {

// Turns the scanner's stream of tags into a table in two stages. read_sheet() connects the part,
// the inflating thread, the scanner and a SheetBuilder; during the scan, start_row() and
// start_cell() track the position, finish_cell() interprets the collected text and store() puts it
// in a column buffer. Afterwards build() makes the first row the column names and moves the rest
// into columns. Shared strings, date styles and the budget come from SheetSources, and faults
// leave through one of two handlers that must not return.
constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";

// An unknown type is not an error: Other is read as text, just as Formula is.
enum class CellType : std::uint8_t { Number, Shared, Formula, Inline, Boolean, Error, Date, Other };

CellType cell_type(std::string_view t) {
  if (t.empty() || t == "n") return CellType::Number;
  if (t == "s") return CellType::Shared;
  if (t == "str") return CellType::Formula;
  if (t == "inlineStr") return CellType::Inline;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return CellType::Other;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// What a cell contributes: nothing (no value: it neither widens the sheet nor
// keeps its row), an empty value that still counts as written (an error cell, a
// missing-value marker), or a value.
enum class Presence : std::uint8_t { Absent, Blank, Value };

// Holds the state of one sheet. The nesting flags make it ignore tags out of place: a row counts
// only in sheetData, a cell only in a row, a value only in a cell. Nothing here appends to value_:
// the caller does, through text(), while collecting() is true.
class SheetBuilder {
 public:
  //! `fail` reports a fault of the sheet, `refuse` a workbook over its budget
  //! (given where the read had reached); neither returns.
  SheetBuilder(const std::string& sheet, const SheetSources& sources, ScanFailure fail,
               ScanFailure refuse)
      : sheet_(sheet), sources_(sources), fail_(std::move(fail)), refuse_(std::move(refuse)) {}

  bool collecting() const noexcept { return collecting_; }
  std::string& text() noexcept { return value_; }

  void start(std::string_view name, std::string_view attributes, bool self_closing) {
    switch (name.size()) {
      case 1:
        if (name[0] == 'c') return start_cell(attributes, self_closing);
        if (name[0] == 'v') {
          if (in_cell_ && type_ != CellType::Inline && !self_closing) collecting_ = true;
          return;
        }
        if (name[0] == 't') {
          // An inline text in several runs has a t in each; they all add to the same value_, which
          // is cleared only at the next cell.
          if (in_inline_ && phonetic_depth_ == 0 && !self_closing) collecting_ = true;
          return;
        }
        return;
      case 2:
        if (name == "is" && in_cell_) {
          has_inline_ = true;
          if (!self_closing) in_inline_ = true;
        }
        return;
      case 3:
        if (name == "row") return start_row(attributes, self_closing);
        if (name == "rPh" && in_inline_ && !self_closing) ++phonetic_depth_;
        return;
      case 9:
        if (name == "sheetData" && !self_closing) in_sheet_data_ = true;
        return;
      default:
        return;
    }
  }

  void end(std::string_view name) {
    switch (name.size()) {
      case 1:
        if (name[0] == 'c') {
          if (in_cell_) finish_cell();
          in_cell_ = false;
          collecting_ = false;
        } else if (name[0] == 'v' || name[0] == 't') {
          collecting_ = false;
        }
        return;
      case 2:
        if (name == "is") in_inline_ = false;
        return;
      case 3:
        if (name == "row") in_row_ = false;
        if (name == "rPh" && phonetic_depth_ > 0) --phonetic_depth_;
        return;
      case 9:
        if (name == "sheetData") in_sheet_data_ = false;
        return;
      default:
        return;
    }
  }

  Table build();

 private:
  void start_row(std::string_view attributes, bool self_closing);
  void start_cell(std::string_view attributes, bool self_closing);
  void finish_cell();
  Presence cell_value(Cell& out);
  Presence text_value(std::string_view text, Cell& out);
  void store(Cell cell);
  Cell make_text(std::string_view text);
  [[noreturn]] void fail(const std::string& problem) const {
    fail_(problem);
    throw std::logic_error("scan failure handler returned");
  }
  [[noreturn]] void refuse(const std::string& where) const {
    refuse_(where);
    throw std::logic_error("scan failure handler returned");
  }
  std::string here() const { return cell_reference(column_, row_number_); }
  std::string here_in_sheet() const {
    return "al llegar a la celda " + here() + " de la hoja " + in_quotes(sheet_);
  }

  const std::string& sheet_;
  const SheetSources& sources_;
  ScanFailure fail_;
  ScanFailure refuse_;
  std::vector<ColumnBuffer> columns_;
  std::uint64_t buffer_bytes_ = 0;  // taken from the budget for the column buffers
  std::int64_t last_row_ = -1;      // row index (0 = header) of the last row with a value
  std::uint32_t width_ = 0;         // columns up to the last one with a value

  bool in_sheet_data_ = false;
  bool in_row_ = false;
  // Set when the row is left out. Its cells are still parsed and their references checked, then
  // dropped in finish_cell().
  bool skip_row_ = false;
  std::uint32_t row_number_ = 0;  // sheet row, from 1
  std::uint32_t column_ = 0;      // sheet column, from 1

  bool in_cell_ = false;
  bool collecting_ = false;
  bool in_inline_ = false;
  bool has_inline_ = false;
  int phonetic_depth_ = 0;
  CellType type_ = CellType::Number;
  std::uint32_t style_ = 0;
  std::string value_;
};

// Reads an unsigned whole number, with spaces around it allowed. ok is false for an empty text, a
// sign, trailing characters or a value beyond 64 bits. A value beyond 32 bits is capped rather
// than cut: 4294967297 would otherwise become 1 and pass for a real row, while 4294967295 is
// caught by the caller's limit.
std::uint32_t parse_count(std::string_view text, bool& ok) {
  text = trimmed(text);
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  ok = ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

void SheetBuilder::start_row(std::string_view attributes, bool self_closing) {
  if (!in_sheet_data_) return;
  std::uint32_t number = row_number_ + 1;
  for_each_attribute(attributes, [&](std::string_view name, std::string_view value) {
    if (name != "r") return;
    bool ok = false;
    number = parse_count(value, ok);
    if (!ok) fail("la fila con número \"" + std::string(value.substr(0, 20)) + "\" no es válida");
  });
  if (number > kMaxSheetRows) {
    fail("tiene una fila con número " + std::to_string(number) + ", más allá del máximo de " +
         std::to_string(kMaxSheetRows) + " filas de una hoja");
  }
  // A row numbered at or before one already read (a repeat, or row "0") is
  // left out, as spreadsheet programs do; later rows keep counting from it.
  skip_row_ = number <= row_number_;
  if (!skip_row_) row_number_ = number;
  column_ = 0;
  in_row_ = !self_closing;
}

// Finds the cell's column, type and style, and clears what the previous cell left. A reference is
// used for its letters only: the row comes from the row element, and the digits are not compared
// with it. Without a reference the cell stands right after the previous one.
void SheetBuilder::start_cell(std::string_view attributes, bool self_closing) {
  if (!in_row_) return;
  std::uint32_t column = column_ + 1;
  type_ = CellType::Number;
  style_ = 0;
  for_each_attribute(attributes, [&](std::string_view name, std::string_view value) {
    if (name == "r") {
      std::uint32_t letters = 0;
      std::uint32_t number = 0;
      for (char ch : value) {
        // Clearing bit 0x20 turns a lower-case letter into upper case and moves a digit below A,
        // where the loop stops.
        const char upper = static_cast<char>(ch & ~0x20);
        if (upper < 'A' || upper > 'Z') break;
        if (++letters > 3) break;
        // Base 26 with digits 1 to 26: AB12 gives 1, then 1 * 26 + 2 = 28, and the loop stops at
        // the digit.
        number = number * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
      }
      if (letters == 0 || letters > 3) {
        fail("tiene una celda con referencia no válida \"" + std::string(value.substr(0, 20)) +
             "\"");
      }
      column = number;
    } else if (name == "t") {
      type_ = cell_type(value);
    } else if (name == "s") {
      bool ok = false;
      style_ = parse_count(value, ok);
    }
  });
  if (column > kMaxSheetColumns) {
    fail("tiene una celda en la columna " + std::to_string(column) + ", más allá del máximo de " +
         std::to_string(kMaxSheetColumns) + " columnas de una hoja");
  }
  column_ = column;
  value_.clear();
  has_inline_ = false;
  in_inline_ = false;
  phonetic_depth_ = 0;
  collecting_ = false;
  in_cell_ = !self_closing;
}

// Serves the inline, formula and unknown types. A missing-value marker counts as one only below
// row 1, because in row 1 it is a column name.
Presence SheetBuilder::text_value(std::string_view text, Cell& out) {
  if (text.empty()) return Presence::Absent;
  if (row_number_ > 1 && is_missing_marker(text)) return Presence::Blank;
  if (has_escape(text)) {
    std::string plain;
    append_unescaped(text, plain);
    out = make_text(plain);
  } else {
    out = make_text(text);
  }
  return Presence::Value;
}

Cell SheetBuilder::make_text(std::string_view text) {
  if (!sources_.budget.take_text(text.size())) refuse(here_in_sheet());
  return Cell::text(text);
}

// Interprets value_ by type_ and writes out only for Presence::Value. With Blank, out stays the
// empty cell that finish_cell() made, and that is what gets stored.
Presence SheetBuilder::cell_value(Cell& out) {
  switch (type_) {
    case CellType::Inline:
      if (!has_inline_) return Presence::Absent;
      return text_value(value_, out);
    case CellType::Formula:
    case CellType::Other:
      return text_value(value_, out);
    case CellType::Error:
      return value_.empty() ? Presence::Absent : Presence::Blank;
    case CellType::Shared: {
      const std::string_view index_text = trimmed(value_);
      if (index_text.empty()) return Presence::Absent;
      bool ok = false;
      const std::uint32_t index = parse_count(index_text, ok);
      // Indexes start at 0, so with 10 strings the last valid one is 9.
      if (!ok || index >= sources_.shared_strings.size()) {
        fail("la celda " + here() + " usa la cadena compartida \"" +
             std::string(index_text.substr(0, 20)) + "\", pero el libro solo tiene " +
             std::to_string(sources_.shared_strings.size()));
      }
      const Cell& shared = sources_.shared_strings[index];
      const std::string_view text = shared.as_text();
      if (text.empty()) return Presence::Absent;
      if (row_number_ > 1 && is_missing_marker(text)) return Presence::Blank;
      // The copy takes nothing from the budget: the string's block was counted when the string
      // table was read.
      out = shared;
      return Presence::Value;
    }
    case CellType::Boolean: {
      std::string_view flag = trimmed(value_);
      if (flag.empty()) return Presence::Absent;
      // Some programs write the words instead of 1 and 0.
      if (flag == "true" || flag == "TRUE") flag = "1";
      if (flag == "false" || flag == "FALSE") flag = "0";
      bool ok = false;
      const std::uint32_t v = parse_count(flag, ok);
      if (!ok)
        fail("la celda " + here() + " tiene un valor lógico no válido \"" +
             std::string(flag.substr(0, 20)) + "\"");
      // Stored as text, so build() counts the column as holding texts and leaves its whole numbers
      // whole. The words are too short to need a block, hence no budget call.
      out = Cell::text(v != 0 ? kTrue : kFalse);
      return Presence::Value;
    }
    case CellType::Date: {
      const std::string_view iso = trimmed(value_);
      if (iso.empty()) return Presence::Absent;
      const auto text = iso_date_text(iso);
      out = make_text(text ? std::string_view(*text) : iso);
      return Presence::Value;
    }
    case CellType::Number: {
      if (value_.empty()) return Presence::Absent;
      auto number = parse_number(value_);
      if (!number) {
        if (trimmed(value_).empty()) return Presence::Absent;
        fail("la celda " + here() + " tiene un número no válido \"" + value_.substr(0, 40) + "\"");
      }
      if (style_ < sources_.date_styles.size() && sources_.date_styles[style_] != 0) {
        // A date arrives as a plain number and only its style tells it apart; date1904 says which
        // day the count starts from.
        const auto text = serial_date_text(number->as_double(), sources_.date1904);
        if (!text) return Presence::Blank;  // a date no calendar holds reads as an error cell
        out = make_text(*text);
        return Presence::Value;
      }
      out = *number;
      return Presence::Value;
    }
  }
  return Presence::Absent;
}

void SheetBuilder::finish_cell() {
  if (skip_row_) return;
  Cell cell;
  const Presence presence = cell_value(cell);
  if (presence == Presence::Absent) return;
  store(std::move(cell));
}

// Puts a cell at the current position. Rows count from 1 in the sheet and from 0 here, so sheet
// row 1 is index 0, the header. The buffer's growth is taken from the budget before put() causes
// it, and buffer_bytes_ keeps the sum so that build() does not count the same cells twice.
void SheetBuilder::store(Cell cell) {
  if (columns_.size() < column_) columns_.resize(column_);
  const std::size_t row = row_number_ - 1;
  ColumnBuffer& column = columns_[column_ - 1];
  if (const std::size_t more = column.cells_to_hold(row); more != 0) {
    const std::uint64_t bytes = std::uint64_t{more} * sizeof(Cell);
    if (!sources_.budget.take(bytes)) refuse(here_in_sheet());
    buffer_bytes_ += bytes;
  }
  column.put(row, std::move(cell));
  if (static_cast<std::int64_t>(row) > last_row_) last_row_ = static_cast<std::int64_t>(row);
  if (column_ > width_) width_ = column_;
}

// Empties the buffers, so it is called once, after the scan. A sheet with no stored cell gives a
// table with no columns set; one with only a header row gives columns of 0 rows.
Table SheetBuilder::build() {
  Table table(sheet_);
  if (last_row_ < 0) return table;
  // Index 0 is the header, so a last index of 5 means 5 data rows.
  const auto rows = static_cast<std::size_t>(last_row_);
  // The table's cells replace the buffers' as each column moves over, so the
  // sheet takes the larger of the two from the budget.
  const std::uint64_t table_bytes = ReadBudget::table_bytes(rows, width_);
  // With cells of 16 bytes, 1000 rows by 3 columns need 48000 + 8000 = 56000 bytes; if the buffers
  // took 40000, only 16000 more are asked for.
  if (table_bytes > buffer_bytes_ && !sources_.budget.take(table_bytes - buffer_bytes_)) {
    refuse("con la hoja " + in_quotes(sheet_) + " (" + std::to_string(rows + 1) + " filas por " +
           std::to_string(width_) + " columnas)");
  }
  columns_.resize(width_);
  std::vector<std::string> names(width_);
  std::vector<bool> number_names(width_, false);
  for (std::uint32_t c = 0; c < width_; ++c) {
    if (columns_[c].size() == 0) continue;
    const Cell& head = columns_[c].at(0);
    if (head.is_text()) {
      names[c] = std::string(head.as_text());
    } else if (!head.empty()) {
      names[c] = plain_text(head);
      number_names[c] = true;
    }
  }
  // A copy, because names is moved away and the last step compares the old name with the new.
  const std::vector<std::string> read_names = names;
  names = unique_column_names(std::move(names));
  for (std::uint32_t c = 0; c < width_; ++c) {
    Column column(rows);
    std::size_t wholes = 0, fractions = 0, texts = 0;
    columns_[c].drain(1, [&](std::size_t row, Cell cell) {
      if (row > rows) return;
      switch (cell.kind()) {
        case Kind::Int:
          ++wholes;
          break;
        case Kind::Float:
          ++fractions;
          break;
        case Kind::Text:
          ++texts;
          break;
        case Kind::Empty:
          break;
      }
      column[row - 1] = std::move(cell);
    });
    // A column of numbers only that has an empty cell or a fraction holds fractions.
    if (texts == 0 && wholes > 0 && wholes != rows) {
      // When wholes differs from rows, some row is empty or a fraction: 1, empty, 2 becomes 1.0,
      // empty, 2.0, while 1, 2, 3 stays whole.
      for (Cell& cell : column) {
        if (cell.is_int()) cell = Cell::fraction(static_cast<double>(cell.as_int()));
      }
    }
    table.set(names[c], std::move(column));
    // A repeated number takes a suffix and so becomes a text.
    if (number_names[c] && names[c] == read_names[c]) table.set_name_is_number(c, true);
  }
  return table;
}

}  // namespace

// There is no digit 0, hence the c - 1: column 28 gives 27 % 26 = 1, B, then 27 / 26 = 1, A, so
// AB; column 26 gives just Z.
std::string cell_reference(std::uint32_t column, std::uint32_t row) {
  std::string letters;
  for (std::uint32_t c = column; c > 0; c = (c - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return letters + std::to_string(row);
}

// Gives empty names their position, counted from 0, then makes repeats unique from left to right,
// the first holder keeping its name. The filling comes first, so a header that already reads
// "Unnamed: 1" takes part in the same count.
std::vector<std::string> unique_column_names(std::vector<std::string> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) names[i] = "Unnamed: " + std::to_string(i);
  }
  std::unordered_map<std::string, std::size_t> counts;
  for (auto& name : names) {
    std::size_t seen = counts[name];
    while (seen > 0) {
      counts[name] = seen + 1;
      // The new name may be taken too, so it is looked up in turn: a, a.1, a gives a, a.1, a.1.1,
      // while a, a, a gives a, a.1, a.2.
      name = name + "." + std::to_string(seen);
      seen = counts[name];
    }
    counts[name] = seen + 1;
  }
  return names;
}

Table read_sheet(ZipPackage& package, const std::string& sheet, const std::string& part,
                 const SheetSources& sources) {
  const ScanFailure fail = [&](const std::string& problem) {
    package.fail("tiene un problema en la hoja " + in_quotes(sheet) + " (parte " + in_quotes(part) +
                 "): " + problem + ".");
  };
  const ScanFailure refuse = [&](const std::string& where) {
    package.fail(sources.budget.refusal(where));
  };
  PartReader input = package.open_part(part);
  // Declared after input and so destroyed before it: the thread is joined before the PartReader it
  // uses goes away, also when a failure unwinds.
  ReadAhead inflated(input);
  SheetBuilder builder(sheet, sources, fail, refuse);
  SheetScanner scanner(inflated, fail);
  scanner.run(builder);
  return builder.build();
}

}  // namespace brae::xlsx
