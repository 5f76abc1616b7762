// The XML of one worksheet, made from a Table in blocks of rows, so a sheet's
// XML is never held whole.
//
// Row 1 holds the column names (after an unnamed label column when labels are
// written); each table row follows on its own row. Numbers are written in their
// shortest form that reads back to the same double (whole numbers as integers,
// whole-number cells with all their digits); texts as inline strings; infinite
// values as the texts "inf" and "-inf"; empty cells not at all, and a row with
// no cell not at all. measured_size() gives the exact byte count in advance, so
// the archive knows whether the part needs zip64 before it starts; size_bound()
// gives, from the cells' kinds and text lengths alone, a byte count the XML
// never exceeds, enough when it is far from that limit. The sheet's
// look, resolved beforehand, adds each column's style to its cells and its view
// and column elements before the cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table.hpp"
#include "xlsx/worksheet_look.hpp"

namespace brae::xlsx {

//! Fails with an Error naming the sheet and the first cell (in reading order)
//! whose text is longer than a cell holds; called before anything is written.
void check_cell_texts(const Table& table, const std::string& sheet, bool row_labels);

class SheetXmlWriter {
 public:
  SheetXmlWriter(const Table& table, bool row_labels, WorksheetLook look = {});

  //! Bytes of the whole XML (computed once, rows shared among threads).
  std::uint64_t measured_size();
  //! At least the bytes of the whole XML, without generating it.
  std::uint64_t size_bound() const;
  //! The XML cut into consecutive blocks of whole rows (the first block starts
  //! with the prologue, the last ends with the epilogue), which threads may
  //! generate at once: append_block is safe to call concurrently.
  std::size_t block_count() const noexcept;
  void append_block(std::string& out, std::size_t block) const;

 private:
  void append_prologue(std::string& out) const;
  //! Spreadsheet row `row` (1 = the column names).
  void append_row(std::string& out, std::size_t row) const;
  void append_names(std::string& out, std::string_view row) const;

  const Table& table_;
  const bool row_labels_;
  std::vector<std::string> letters_;  // column letters of each written column
  // What ends a value cell's reference: the quote, with the column's style.
  std::vector<std::string> value_attributes_;
  WorksheetLook look_;
  std::size_t rows_per_block_ = 1;
  std::uint64_t measured_ = 0;
  bool measured_known_ = false;
};

}  // namespace brae::xlsx
