// The worksheet builder: the scanner's tags become cells in column buffers, and
// the buffers become the table's columns, by the reading rules of
// sheet_reader.hpp. Rows scanned ahead of their turn (a sheet's rows scanned
// on several threads) are set aside by a builder of their own and taken in by
// the sheet's builder in order, exactly as if it had read them itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"
#include "xlsx/column_buffer.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/sheet_scanner.hpp"

namespace brae::xlsx {

class SheetBuilder {
 public:
  //! `fail` reports a fault of the sheet, `refuse` a workbook over its budget
  //! (given where the read had reached); neither returns.
  SheetBuilder(const std::string& sheet, const SheetSources& sources, ScanFailure fail,
               ScanFailure refuse)
      : sheet_(sheet), sources_(sources), fail_(std::move(fail)), refuse_(std::move(refuse)) {}

  //! A cell of the rows a builder set aside: its place and its value. A text
  //! made for the cell that needs a block of its own is kept in the builder's
  //! text store, the cell holding where, and is made (and counted in the
  //! budget) when taken in, on the taking thread, so that a sheet's long texts
  //! are allocated where reading it in one piece allocates them.
  struct SetAside {
    std::uint32_t column;  // from 1; kStoredText set when the text is in the store
    std::uint32_t row;     // sheet row, from 1
    Cell cell;
  };
  static constexpr std::uint32_t kStoredText = 0x80000000u;

  //! Where the scan stands between two tags, as far as the rows are concerned.
  struct Position {
    bool in_sheet_data = false;
    bool in_row = false;
    bool skip_row = false;
    bool in_cell = false;
    bool collecting = false;
    bool in_inline = false;
    int phonetic_depth = 0;
    std::uint32_t row_number = 0;
    std::uint32_t column = 0;
  };
  Position position() const noexcept;
  void move_to(const Position& position) noexcept;
  //! True in sheetData, between two rows.
  static bool between_rows(const Position& position) noexcept;

  //! Rows from the middle of a sheet, read without their predecessors: the
  //! cells go to `aside` in the order read, nothing is taken from the budget,
  //! and the first row must give its number (else the read fails).
  void set_aside(std::vector<SetAside>& aside, std::string& texts, const Position& start);
  //! The sheet row of the first row set aside (0: none yet).
  std::uint32_t first_row() const noexcept { return first_row_; }
  //! Stores cells another builder set aside, as if read here, in their order.
  void take_in(std::vector<SetAside>& aside, const std::string& texts);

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
        if (name == "row") {
          in_row_ = false;
          in_cell_ = false;
          collecting_ = false;
        }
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
  enum class CellType : std::uint8_t {
    Number,
    Shared,
    Formula,
    Inline,
    Boolean,
    Error,
    Date,
    Other
  };
  // What a cell contributes: nothing (no value: it neither widens the sheet nor
  // keeps its row), an empty value that still counts as written (an error cell, a
  // missing-value marker), or a value.
  enum class Presence : std::uint8_t { Absent, Blank, Value };
  static CellType cell_type(std::string_view t);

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

  std::vector<SetAside>* aside_ = nullptr;
  std::string* aside_texts_ = nullptr;
  bool stored_text_ = false;  // the cell's text is in the text store
  std::uint32_t first_row_ = 0;
};

}  // namespace brae::xlsx
