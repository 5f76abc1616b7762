// What one workbook read may hold in memory, counted across all its sheets.
//
// A read holds the cells of every table it builds (16 bytes each, and a row
// label of 8 bytes per row), the cells of the sheet it is scanning, the shared
// strings, and the long texts of all of them (a text of more than 14 bytes is a
// block of its own; a shared string's block is counted once, however many
// cells use it). Each is counted here before it is allocated, so a workbook
// that would take more than the limit is refused while it still takes little:
// a few kilobytes of sparse sheets whose first and last cells span a hundred
// million table cells, or a hundred thousand distinct long texts. Fixed
// buffers of the read (the inflated blocks waiting, the scanner's window) are
// not counted: they do not grow with the workbook.
//
// Counting is atomic, so sheets read on threads of their own can share one
// budget. What is counted stays counted until the read ends: the budget bounds
// the read's peak, and what it hands back is within it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "table/cell.hpp"

namespace brae::xlsx {

class ReadBudget {
 public:
  explicit ReadBudget(std::uint64_t limit_bytes) noexcept : limit_(limit_bytes) {}
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  //! Counts `bytes` more and returns true, or returns false, counting nothing,
  //! when they would take the read past its limit.
  bool take(std::uint64_t bytes) noexcept {
    if (bytes == 0) return true;  // short texts, cells already held: the common case
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - used) {
        refused_.store(true, std::memory_order_relaxed);
        return false;
      }
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
  }
  //! Counts the block a text of `length` bytes takes in a cell (none for a short one).
  bool take_text(std::size_t length) noexcept { return take(Cell::text_heap_bytes(length)); }

  //! Bytes of the cells and row labels of a table (rows within a sheet's, columns
  //! within a sheet's: no overflow).
  static constexpr std::uint64_t table_bytes(std::uint64_t rows, std::uint64_t columns) noexcept {
    return rows * columns * sizeof(Cell) + rows * sizeof(std::int64_t);
  }

  std::uint64_t used() const noexcept { return used_.load(std::memory_order_relaxed); }
  std::uint64_t limit() const noexcept { return limit_; }
  //! True once a take() has been refused.
  bool refused() const noexcept { return refused_.load(std::memory_order_relaxed); }
  //! Back to `used` bytes counted and no refusal, to read again what was read
  //! since (its memory given back by then).
  void rewind(std::uint64_t used) noexcept {
    used_.store(used, std::memory_order_relaxed);
    refused_.store(false, std::memory_order_relaxed);
  }

  //! The refusal, for "El archivo <file> " to precede: `where` says what the
  //! read had reached ("con la hoja ...").
  std::string refusal(std::string_view where) const;

 private:
  const std::uint64_t limit_;
  std::atomic<std::uint64_t> used_{0};
  std::atomic<bool> refused_{false};
};

}  // namespace brae::xlsx
