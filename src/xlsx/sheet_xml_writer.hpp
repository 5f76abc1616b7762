// The XML of one worksheet, made from a Table a few rows at a time as the zip
// writer asks for bytes, so a sheet's XML is never held whole.
//
// Row 1 holds the column names (after an unnamed label column when labels are
// written); each table row follows on its own row. Numbers are written in their
// shortest form that reads back to the same double (whole numbers as integers,
// whole-number cells with all their digits); texts as inline strings; infinite
// values as the texts "inf" and "-inf"; empty cells not at all, and a row with
// no cell not at all. measured_size() gives the exact byte count in advance, so
// the archive knows whether the part needs zip64 before it starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace brae::xlsx {

//! Fails with an Error naming the sheet and the first cell (in reading order)
//! whose text is longer than a cell holds; called before anything is written.
void check_cell_texts(const Table& table, const std::string& sheet, bool row_labels);

class SheetXmlWriter {
 public:
  SheetXmlWriter(const Table& table, bool row_labels);

  //! Bytes of the whole XML (computed once, rows shared among threads).
  std::uint64_t measured_size();
  //! Starts again from the first byte.
  void rewind();
  //! Copies up to `capacity` next bytes into `out`; 0 once all are given.
  std::size_t read(char* out, std::size_t capacity);
  //! Bytes given since the last rewind.
  std::uint64_t given() const noexcept { return given_; }

 private:
  enum class Stage { Prologue, Rows, Epilogue, Done };

  void append_prologue(std::string& out) const;
  //! Spreadsheet row `row` (1 = the column names).
  void append_row(std::string& out, std::size_t row) const;
  void refill();

  const Table& table_;
  const bool row_labels_;
  std::vector<std::string> letters_;  // column letters of each written column
  std::uint64_t measured_ = 0;
  bool measured_known_ = false;

  Stage stage_ = Stage::Prologue;
  std::size_t next_row_ = 1;
  std::string pending_;
  std::size_t pending_from_ = 0;
  std::uint64_t given_ = 0;
};

}  // namespace brae::xlsx
