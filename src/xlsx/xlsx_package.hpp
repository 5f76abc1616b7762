// The parts of an xlsx package and their assembly into a libzip archive: the
// content types, the relationships, the workbook listing the sheets in order,
// the shared style table, the document properties when asked for, and one
// worksheet part per table, whose XML is generated and deflated by threads
// while libzip writes it out, or per sheet written ahead, whose deflated XML
// libzip copies and the writer releases piece by piece. The size of each
// worksheet part is bounded (or, for a huge one, measured) first, so zip64
// records are written only for a part that needs them (some spreadsheet
// programs refuse a small package that uses them). Every entry
// carries the same fixed date, so the bytes do not depend on when they were
// written.
#pragma once

#include <zip.h>

#include "table/workbook.hpp"
#include "xlsx/writer.hpp"

namespace brae::xlsx {

//! Deflate level of the worksheet parts (libdeflate's). On the valued workbook
//! of 1.06 million rows, one block on one thread: libdeflate 1 compresses 30 %
//! faster than zlib 1 did, to 9.5 % fewer bytes; its levels 2 and 3 give no
//! fewer bytes than 1 here, level 4 a fifth fewer but a third slower, level 6 a
//! third fewer at 0.4 of the speed (bench/deflate_bench.cpp measures both
//! libraries' levels side by side). The workbook stays on the user's machine,
//! so the time matters more than those bytes.
inline constexpr int kSheetDeflateLevel = 1;

//! Adds the workbook's parts to an open, empty archive and closes it, writing
//! the archive out. On any failure the archive is discarded (nothing written)
//! and an Error is thrown. The workbook must have passed the writer's checks.
void write_package(zip_t* archive, const Workbook& workbook, const WriteOptions& options,
                   int deflate_level = kSheetDeflateLevel);
//! The same with sheets written ahead, whose bytes are released as they are
//! stored (so the sheets are spent, whatever the outcome).
void write_package(zip_t* archive, std::vector<WrittenSheet>& sheets, const WriteOptions& options);

}  // namespace brae::xlsx
