#include "valuation/freed_memory.hpp"

namespace brae::valuation {

bool FreedMemory::note_dropped(std::size_t bytes) noexcept {
  std::size_t dropped = dropped_.load(std::memory_order_relaxed);
  for (;;) {
    const std::size_t total = dropped + bytes;
    const bool worth = total >= worth_giving_back_;
    if (dropped_.compare_exchange_weak(dropped, worth ? 0 : total, std::memory_order_relaxed))
      return worth;
  }
}

std::size_t cell_bytes(const Workbook& workbook) noexcept {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < workbook.size(); ++i)
    bytes += cell_bytes(workbook.at(i));
  return bytes;
}

}  // namespace brae::valuation
