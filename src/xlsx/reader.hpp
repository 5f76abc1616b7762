// Reading xlsx workbooks into Tables by the tool's reading rules: first row as
// column names (an empty header cell gives "Unnamed: <position>", a repeated name
// "<name>.1", "<name>.2"...; a number gives its plain text, and the table records
// that the header cell was a number); formula cells give their cached result; empty
// cells, error cells and missing-value markers are empty; whole numbers are
// whole unless their column also holds an empty cell or a fraction, where every
// number is a fraction; texts keep their spaces; empty rows stay except at the
// end of the sheet.
//
// Hostile and broken files (corrupt or encrypted zips, other formats renamed,
// DTDs, zip bombs, absurd cell references) end in an Error whose Spanish message
// names the file and the part or sheet at fault. Memory stays bounded: the
// cells and texts of all the sheets of one read share one budget
// (read_budget.hpp), checked before each allocation.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/workbook.hpp"
#include "xlsx/limits.hpp"

namespace brae::xlsx {

struct ReadOptions {
  //! Sheets to read, in this order; a listed sheet the file lacks is an Error
  //! naming it. Without a list, every sheet in the order of the file.
  std::optional<std::vector<std::string>> sheets;
  //! Bytes the read's cells and texts may take, all sheets together; a
  //! workbook that needs more is an Error naming the file and the limit.
  std::uint64_t memory_limit = kMaxWorkbookBytes;
};

//! Reads a workbook from a file; `display_name` (the user's file name) names it
//! in errors, the path's file name when empty.
Workbook read_workbook_file(const std::filesystem::path& path, const ReadOptions& options = {},
                            std::string display_name = {});
//! Reads a workbook held in memory (an upload).
Workbook read_workbook_bytes(std::string_view bytes, std::string display_name,
                             const ReadOptions& options = {});

//! Takes a sheet of a read as soon as it is settled: its place among the sheets
//! read (in the order of ReadOptions::sheets, or the file's) and its table,
//! named after the sheet. Must not throw.
using SettledSheet = std::function<void(std::size_t sheet, Table table)>;

//! read_workbook_bytes, each sheet handed to `settled` as soon as it and every
//! sheet before it are read whole, so that nothing a later sheet comes to can
//! change it: in their order, each once, on a thread of the read, while later
//! sheets are still being read. The failure is read_workbook_bytes's; the
//! sheets from the one it names on are never handed on.
void read_workbook_bytes(std::string_view bytes, std::string display_name,
                         const ReadOptions& options, const SettledSheet& settled);

}  // namespace brae::xlsx
