// Scanning the rows of one large sheet on several threads. The inflated part is
// cut into chunks that end just after a "</row>"; the first chunk is scanned by
// the sheet's own scanner, every later one by a scanner and builder of its own,
// ahead of its turn, on a thread borrowed from the process's budget (or on the
// sheet's thread when none is free), its cells set aside. The sheet's builder
// then takes the chunks in, in order, each only when its scan is known to be the
// one reading the part in one piece would make: the chunk before ended between
// two rows with the same elements open, the chunk's first row gives a number
// after the last row read, and its scan met no fault. Otherwise the sheet's
// scanner goes on alone from the last chunk taken in, to the end of the part, so
// faults, row numbers and the budget's refusals are met exactly where a read in
// one piece meets them. Memory stays bounded: at most kRowChunksAhead chunks are
// cut and not yet taken in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xlsx/read_ahead.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/sheet_scanner.hpp"

namespace brae::xlsx {

class SheetBuilder;

inline constexpr std::size_t kRowChunksAhead = 8;

//! Parts of at least this many inflated bytes are scanned in row chunks.
std::uint64_t row_chunks_from_bytes() noexcept;

//! Scans the part `inflated` gives into `builder` (the sheet's, which ends
//! holding every row), reporting faults through `fail`.
void scan_in_row_chunks(ReadAhead& inflated, SheetBuilder& builder, const std::string& sheet,
                        const SheetSources& sources, const ScanFailure& fail);

//! Other chunk sizes while this lives (tests: many chunks in a small sheet).
class RowChunkSizes {
 public:
  RowChunkSizes(std::uint64_t from_bytes, std::size_t chunk_bytes) noexcept;
  ~RowChunkSizes();
  RowChunkSizes(const RowChunkSizes&) = delete;
  RowChunkSizes& operator=(const RowChunkSizes&) = delete;

  //! Chunks scanned ahead and taken in since this was made.
  std::size_t taken_in() const noexcept;

 private:
  std::uint64_t taken_in_before_;
  std::uint64_t from_bytes_;
  std::size_t chunk_bytes_;
};

}  // namespace brae::xlsx
