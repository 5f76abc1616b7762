// The bounds the reader enforces on every uploaded workbook, so that a hostile
// or broken file ends in an Error instead of exhausting memory or time.
//
// An upload is at most 150 MiB. Real sheet parts inflate 5 to 20 times; a part
// of only empty styled cells about 100 times. Beyond the first MiB a part may
// inflate at most kMaxInflateRatio times its compressed size, and never past
// kMaxPartBytes (a 150 MiB upload at the full ratio could claim 30 GiB: the
// fixed cap stops it first). Row and column numbers are checked against the
// sheet limits of the file format before any storage is made for them, and
// the cells and texts of one workbook's read, all sheets together, may take at
// most kMaxWorkbookBytes, kMaxValuedWorkbookBytes for a valued inventory to be
// summed (read_budget.hpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace brae::xlsx {

//! Entries in one zip (real workbooks hold tens, a few hundred with images).
inline constexpr std::int64_t kMaxZipEntries = 10'000;
//! Inflated bytes of one part, declared or actual.
inline constexpr std::uint64_t kMaxPartBytes = 4ull << 30;
//! Inflated bytes of all parts read from one workbook.
inline constexpr std::uint64_t kMaxTotalBytes = 8ull << 30;
//! Inflate ratio allowed beyond the first kRatioFreeBytes of a part.
inline constexpr std::uint64_t kMaxInflateRatio = 200;
inline constexpr std::uint64_t kRatioFreeBytes = 1ull << 20;
//! A part inflated in one call, into memory of its declared size, is at most
//! this large (a larger part is inflated as it is read); whole parts of all
//! the reads of the process at once hold at most kMaxWholeInflateBytes.
inline constexpr std::uint64_t kMaxWholePartBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxWholeInflateBytes = 256ull << 20;
//! Rows and columns of a worksheet in the file format.
inline constexpr std::uint32_t kMaxSheetRows = 1'048'576;
inline constexpr std::uint32_t kMaxSheetColumns = 16'384;
//! Memory of the cells and texts of one workbook's read: 67 million cells of
//! numbers, fewer with long texts (the reference workbooks, an inventory to
//! value). The largest inventory an upload can bring
//! (147 MiB of the sample operator) takes 500 MiB of it: 31 million cells.
inline constexpr std::uint64_t kMaxWorkbookBytes = 1ull << 30;
//! The same for a valued inventory read to be summed, which is all that run
//! holds (a valuation holds its input and the valued workbook, about twice
//! that). The valued workbook of the largest inventory an upload can bring
//! (149 MiB of the sample operator, 2.5 million rows) takes 1.02 GiB of it
//! (bench/bench_roundtrip.sh).
inline constexpr std::uint64_t kMaxValuedWorkbookBytes = 2ull << 30;
//! Items of the shared-string table (each is a cell held for the whole read).
inline constexpr std::size_t kMaxSharedStrings = 20'000'000;
//! Cell styles and number formats of styles.xml (the spreadsheet program
//! itself allows about 64,000).
inline constexpr std::size_t kMaxCellStyles = 1'000'000;
//! Nesting of XML elements in any part (workbooks nest about ten deep).
inline constexpr std::size_t kMaxXmlDepth = 256;
//! Longest single tag or text run the sheet scanner holds at once.
inline constexpr std::size_t kMaxXmlTokenBytes = 64u << 20;

}  // namespace brae::xlsx
