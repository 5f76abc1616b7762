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
// budget. What is counted stays counted until the read ends, but for a sheet
// given up (SheetBudgets): the budget bounds the read's peak, and what it
// hands back is within it.
//
// Sheets read at once each take from an account of their own (SheetBudgets),
// so that the sheet and cell where the limit is met are those of a read of the
// sheets one after another in workbook order, whatever the threads did first:
// the first sheet not yet read whole is judged by what it and the sheets
// before it take, as such a read judges it, and the room that later sheets
// hold is taken back from them (they are given up, to be read again if the
// read gets to them).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "table/cell.hpp"

namespace brae::xlsx {

class SheetBudgets;

class ReadBudget {
 public:
  explicit ReadBudget(std::uint64_t limit_bytes) noexcept : limit_(limit_bytes) {}
  ReadBudget(const ReadBudget&) = delete;
  ReadBudget& operator=(const ReadBudget&) = delete;

  //! Counts `bytes` more and returns true, or returns false, counting nothing,
  //! when they would take the read past its limit (or, for a sheet's account,
  //! when the sheet has been given up).
  bool take(std::uint64_t bytes) {
    if (sheets_ != nullptr) return take_for_sheet(bytes);
    if (bytes == 0) return true;  // short texts, cells already held: the common case
    if (take_within_limit(bytes)) return true;
    refused_.store(true, std::memory_order_relaxed);
    return false;
  }
  //! Counts the block a text of `length` bytes takes in a cell (none for a short one).
  bool take_text(std::size_t length) { return take(Cell::text_heap_bytes(length)); }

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
  friend class SheetBudgets;
  ReadBudget(SheetBudgets& sheets, std::size_t sheet, std::uint64_t limit) noexcept
      : limit_(limit), sheets_(&sheets), sheet_(sheet) {}
  bool take_within_limit(std::uint64_t bytes) noexcept {
    std::uint64_t used = used_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - used) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
  }
  bool take_for_sheet(std::uint64_t bytes);

  const std::uint64_t limit_;
  std::atomic<std::uint64_t> used_{0};
  std::atomic<bool> refused_{false};
  // A sheet's account: its budgets, whether the sheet was given up, and what
  // its refused take asked for.
  SheetBudgets* sheets_ = nullptr;
  std::size_t sheet_ = 0;
  std::atomic<bool> given_up_{false};
  std::atomic<std::uint64_t> refused_bytes_{0};
};

//! The accounts of the sheets of one read, read at once, within `whole`: the
//! read's budget, which holds what was counted before the sheets.
class SheetBudgets {
 public:
  //! `drop(sheet)` frees the table of a sheet read whole; it is called when a
  //! sheet before it needs the room.
  SheetBudgets(ReadBudget& whole, std::size_t sheets, std::function<void(std::size_t)> drop);
  SheetBudgets(const SheetBudgets&) = delete;
  SheetBudgets& operator=(const SheetBudgets&) = delete;

  //! The account a sheet's read takes from.
  ReadBudget& operator[](std::size_t sheet) { return *accounts_[sheet]; }
  //! False once the sheet has been given up (it is not to be read now).
  bool wanted(std::size_t sheet) const {
    return !accounts_[sheet]->given_up_.load(std::memory_order_relaxed);
  }
  //! Records a sheet read whole, its table in place. False when it has been
  //! given up meanwhile: the caller then drops its table and calls ended().
  bool read_whole(std::size_t sheet);
  //! Records a sheet whose read failed or was dropped, its memory freed: its
  //! room is free again.
  void ended(std::size_t sheet);

  //! Sheets, from the first in workbook order, read whole and kept whatever
  //! the sheets after them come to: a read of them one after another keeps them.
  std::size_t settled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return head_;
  }

  //! After the read: whether what the sheet's read came to (read whole, or the
  //! error it met) is what a read of the sheets one after another would come
  //! to, `before` bytes counted ahead of it (the read's own and the earlier sheets').
  bool as_one_after_another(std::size_t sheet, std::uint64_t before) const;

 private:
  friend class ReadBudget;
  enum class State : std::uint8_t { Pending, Whole, Ended };
  //! A take beyond the read's limit, all sheets counted.
  bool take_beyond(ReadBudget& account, std::uint64_t bytes);
  // With the lock held:
  void give_up(std::size_t sheet);
  void give_up_from(std::size_t first);
  void give_back(std::size_t sheet);
  void advance();

  ReadBudget& whole_;
  std::function<void(std::size_t)> drop_;
  std::vector<std::unique_ptr<ReadBudget>> accounts_;
  std::vector<State> states_;
  std::vector<bool> given_back_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::size_t head_ = 0;       // the first sheet in workbook order not read whole
  std::uint64_t before_head_;  // what the read and the sheets before head_ hold
};

}  // namespace brae::xlsx
