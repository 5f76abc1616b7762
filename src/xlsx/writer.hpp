// Writing Tables as xlsx workbooks. One worksheet per table, in order, named as
// the sheet; row 1 the column names, each a text but for a name the table holds
// as a number (a header cell read as one), written as that number; numbers as
// numbers, each reading back as the same double; texts as texts, empty as empty
// cells; infinite values as the texts "inf" and "-inf". A text longer than a
// cell holds, or a table larger than a sheet holds, is an Error; nothing damaged
// is written. The look of the sheets and the file's properties are options; the
// bytes depend only on the workbook and the options, never on the time of
// writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "table/workbook.hpp"
#include "xlsx/workbook_look.hpp"

namespace brae::xlsx {

struct WriteOptions {
  //! Writes the row labels as a first, unnamed column.
  bool row_labels = false;
  //! Row 1 in the header's look: bold, a bottom border, a light fill, wrapped.
  bool header_look = false;
  //! The look of each sheet, in the workbook's order; sheets beyond are plain.
  std::vector<SheetLook> sheets;
  //! Written as the file's document properties when given.
  std::optional<DocumentProperties> properties;
};

//! The workbook as xlsx bytes, built in memory.
std::string write_workbook(const Workbook& workbook, const WriteOptions& options = {});
//! Writes the workbook to a file (no partial file is left on error).
void write_workbook_file(const Workbook& workbook, const std::filesystem::path& path,
                         const WriteOptions& options = {});

//! One worksheet written ahead of its workbook, so that its table can be
//! dropped while other sheets are still being made: its XML, deflated, in
//! pieces that are released as the workbook stores them. Made by write_sheet.
struct WrittenSheet {
  std::string name;
  std::vector<std::string> deflated;
  std::uint32_t crc = 0;
  std::uint64_t xml_bytes = 0;
};

//! The sheet as write_workbook writes it, checked the same way (its rows,
//! columns and texts; the name is checked with the workbook's others), with the
//! options' labels and header look and the given look of its own. Safe to call
//! for several sheets at once.
WrittenSheet write_sheet(std::string name, const Table& table, const SheetLook* look,
                         const WriteOptions& options);
//! The workbook of the sheets written ahead, in this order, as xlsx bytes, with
//! the options' properties (their sheet looks are those the sheets were written
//! with). Each sheet's bytes are released once stored.
std::string write_workbook(std::vector<WrittenSheet> sheets, const WriteOptions& options);

}  // namespace brae::xlsx
