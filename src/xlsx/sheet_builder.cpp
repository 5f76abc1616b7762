// The worksheet builder's rules for rows and cells.
#include "xlsx/sheet_builder.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

#include "table/error.hpp"
#include "table/parallel.hpp"
#include "xlsx/cell_text.hpp"
#include "xlsx/excel_dates.hpp"
#include "xlsx/limits.hpp"

namespace brae::xlsx {
namespace {

constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";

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

std::uint32_t parse_count(std::string_view text, bool& ok) {
  text = trimmed(text);
  std::uint64_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  ok = ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// Kinds of cells in a column, which decide whether its whole numbers stay whole.
struct KindCounts {
  std::size_t wholes = 0;
  std::size_t texts = 0;
};

// Moves cells of rows [begin, end) of the buffer (row 0 the header) into the
// column, counting their kinds.
KindCounts move_cells(ColumnBuffer& buffer, std::size_t begin, std::size_t end, Column& column) {
  KindCounts counts;
  for (std::size_t row = begin; row < end; ++row) {
    Cell& cell = buffer.at(row);
    counts.wholes += cell.is_int();
    counts.texts += cell.is_text();
    column[row - 1] = std::move(cell);
  }
  return counts;
}

// The table's column of `rows` rows from a column's buffer (whose row 0 is the
// header), which it frees. The rows of a long column are moved on a few threads
// at once, one column at a time, so the sheet is held twice for one column at
// most, as when they are moved on one.
Column table_column(ColumnBuffer& buffer, std::size_t rows) {
  Column column(rows);
  const std::size_t end = std::min(buffer.size(), rows + 1);
  KindCounts counts;
  std::mutex counts_mutex;
  if (end > 1) {
    detail::parallel_for(end - 1, detail::kParallelGrain, [&](std::size_t begin, std::size_t stop) {
      const KindCounts slice = move_cells(buffer, begin + 1, stop + 1, column);
      std::lock_guard<std::mutex> lock(counts_mutex);
      counts.wholes += slice.wholes;
      counts.texts += slice.texts;
    });
  }
  buffer.drain(buffer.size(), [](std::size_t, Cell) {});  // frees it
  // A column of numbers only that has an empty cell or a fraction holds fractions.
  if (counts.texts == 0 && counts.wholes > 0 && counts.wholes != rows) {
    detail::parallel_for(rows, detail::kParallelGrain, [&](std::size_t begin, std::size_t stop) {
      for (std::size_t r = begin; r < stop; ++r) {
        Cell& cell = column[r];
        if (cell.is_int()) cell = Cell::fraction(static_cast<double>(cell.as_int()));
      }
    });
  }
  return column;
}

}  // namespace

SheetBuilder::CellType SheetBuilder::cell_type(std::string_view t) {
  if (t.empty() || t == "n") return CellType::Number;
  if (t == "s") return CellType::Shared;
  if (t == "str") return CellType::Formula;
  if (t == "inlineStr") return CellType::Inline;
  if (t == "b") return CellType::Boolean;
  if (t == "e") return CellType::Error;
  if (t == "d") return CellType::Date;
  return CellType::Other;
}

void SheetBuilder::start_row(std::string_view attributes, bool self_closing) {
  if (!in_sheet_data_) return;
  std::uint32_t number = row_number_ + 1;
  bool numbered = false;
  for_each_attribute(attributes, [&](std::string_view name, std::string_view value) {
    if (name != "r") return;
    numbered = true;
    bool ok = false;
    number = parse_count(value, ok);
    if (!ok) fail("la fila con número \"" + std::string(value.substr(0, 20)) + "\" no es válida");
  });
  if (number > kMaxSheetRows) {
    fail("tiene una fila con número " + std::to_string(number) + ", más allá del máximo de " +
         std::to_string(kMaxSheetRows) + " filas de una hoja");
  }
  if (aside_ != nullptr && first_row_ == 0) {
    // Rows set aside count from the first one's own number.
    if (!numbered || number == 0) fail("la primera fila no lleva su número");
    first_row_ = number;
  }
  // A row numbered at or before one already read (a repeat, or row "0") is
  // left out, as spreadsheet programs do; later rows keep counting from it.
  skip_row_ = number <= row_number_;
  if (!skip_row_) row_number_ = number;
  column_ = 0;
  in_row_ = !self_closing;
  // A cell left open by a broken file ends with the row it was in: its closing
  // tag, met later, must not store it in a row that has no column yet.
  in_cell_ = false;
  collecting_ = false;
}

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
        const char upper = static_cast<char>(ch & ~0x20);
        if (upper < 'A' || upper > 'Z') break;
        if (++letters > 3) break;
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

SheetBuilder::Presence SheetBuilder::text_value(std::string_view text, Cell& out) {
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
  if (aside_ != nullptr && Cell::text_heap_bytes(text.size()) != 0) {
    const auto at = static_cast<long long>(aside_texts_->size());
    const auto length = static_cast<std::uint32_t>(text.size());
    aside_texts_->append(reinterpret_cast<const char*>(&length), sizeof length);
    aside_texts_->append(text);
    stored_text_ = true;
    return Cell(at);
  }
  if (aside_ == nullptr && !sources_.budget.take_text(text.size())) refuse(here_in_sheet());
  return Cell::text(text);
}

SheetBuilder::Presence SheetBuilder::cell_value(Cell& out) {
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
      if (!ok || index >= sources_.shared_strings.size()) {
        fail("la celda " + here() + " usa la cadena compartida \"" +
             std::string(index_text.substr(0, 20)) + "\", pero el libro solo tiene " +
             std::to_string(sources_.shared_strings.size()));
      }
      const Cell& shared = sources_.shared_strings[index];
      const std::string_view text = shared.as_text();
      if (text.empty()) return Presence::Absent;
      if (row_number_ > 1 && is_missing_marker(text)) return Presence::Blank;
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
  stored_text_ = false;
  Cell cell;
  const Presence presence = cell_value(cell);
  if (presence == Presence::Absent) return;
  store(std::move(cell));
}

void SheetBuilder::store(Cell cell) {
  if (aside_ != nullptr) {
    aside_->push_back({column_ | (stored_text_ ? kStoredText : 0u), row_number_, std::move(cell)});
    return;
  }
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

SheetBuilder::Position SheetBuilder::position() const noexcept {
  return {in_sheet_data_, in_row_,         skip_row_,   in_cell_, collecting_,
          in_inline_,     phonetic_depth_, row_number_, column_};
}

void SheetBuilder::move_to(const Position& position) noexcept {
  in_sheet_data_ = position.in_sheet_data;
  in_row_ = position.in_row;
  skip_row_ = position.skip_row;
  in_cell_ = position.in_cell;
  collecting_ = position.collecting;
  in_inline_ = position.in_inline;
  phonetic_depth_ = position.phonetic_depth;
  row_number_ = position.row_number;
  column_ = position.column;
}

bool SheetBuilder::between_rows(const Position& position) noexcept {
  return position.in_sheet_data && !position.in_row && !position.in_cell && !position.collecting &&
         !position.in_inline && position.phonetic_depth == 0;
}

void SheetBuilder::set_aside(std::vector<SetAside>& aside, std::string& texts,
                             const Position& start) {
  move_to(start);
  row_number_ = 0;
  aside_ = &aside;
  aside_texts_ = &texts;
  first_row_ = 0;
}

void SheetBuilder::take_in(std::vector<SetAside>& aside, const std::string& texts) {
  // The budget is taken cell by cell as reading them here would, so that a
  // refusal names the same cell.
  for (SetAside& item : aside) {
    column_ = item.column & ~kStoredText;
    row_number_ = item.row;
    if ((item.column & kStoredText) != 0) {
      const auto at = static_cast<std::size_t>(item.cell.as_int());
      std::uint32_t length = 0;
      std::memcpy(&length, texts.data() + at, sizeof length);
      if (!sources_.budget.take_text(length)) refuse(here_in_sheet());
      item.cell = Cell::text(std::string_view(texts.data() + at + sizeof length, length));
    }
    store(std::move(item.cell));
  }
  aside.clear();
}

Table SheetBuilder::build() {
  Table table(sheet_);
  if (last_row_ < 0) return table;
  const auto rows = static_cast<std::size_t>(last_row_);
  // The table's cells replace the buffers' as each column moves over, so the
  // sheet takes the larger of the two from the budget.
  const std::uint64_t table_bytes = ReadBudget::table_bytes(rows, width_);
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
  const std::vector<std::string> read_names = names;
  names = unique_column_names(std::move(names));
  for (std::uint32_t c = 0; c < width_; ++c) {
    table.set(names[c], table_column(columns_[c], rows));
    // A repeated number takes a suffix and so becomes a text.
    if (number_names[c] && names[c] == read_names[c]) table.set_name_is_number(c, true);
  }
  return table;
}

}  // namespace brae::xlsx
