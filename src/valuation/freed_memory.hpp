// When a run gives the pages of freed memory back to the system. Giving them
// back walks every heap of the allocator and unmaps the free pages, whose later
// reuse then faults in fresh pages again: at a few thousand rows that cost is a
// large share of the run and keeps nothing off its peak. It pays once the
// tables dropped since the last time amount to enough memory that the sheets
// valued meanwhile on other threads would otherwise map pages of their own.
#pragma once

#include <atomic>
#include <cstddef>

#include "table/table.hpp"
#include "table/workbook.hpp"

namespace brae::valuation {

class FreedMemory {
 public:
  //! Tables dropped since the pages were last given back that make giving
  //! them back pay.
  static constexpr std::size_t kWorthGivingBack = std::size_t{16} << 20;

  explicit FreedMemory(std::size_t worth_giving_back = kWorthGivingBack) noexcept
      : worth_giving_back_(worth_giving_back) {}

  //! Notes `bytes` of tables dropped. True when the bytes noted since the last
  //! true reach the amount worth giving back, counting then starts again:
  //! among threads noting at once, one of them is told.
  bool note_dropped(std::size_t bytes) noexcept;

 private:
  const std::size_t worth_giving_back_;
  std::atomic<std::size_t> dropped_{0};
};

//! The memory of a table's cells, as dropping it frees (its longer texts,
//! often shared with other tables, are left out).
inline std::size_t cell_bytes(const Table& table) noexcept {
  return table.rows() * table.width() * sizeof(Cell);
}
//! The same for every sheet of a workbook.
std::size_t cell_bytes(const Workbook& workbook) noexcept;

}  // namespace brae::valuation
