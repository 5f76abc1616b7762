// The cells of one column while its sheet is scanned: dense by row, stored in
// chunks that start small (a sparse column of a wide sheet costs little) and
// grow to a fixed size (a long column never moves its cells). A column's chunks
// are freed once it is moved into its table, so reading holds the sheet twice
// for one column at most.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <vector>

#include "table/cell.hpp"

namespace brae::xlsx {

class ColumnBuffer {
 public:
  std::size_t size() const noexcept { return size_; }

  //! Sets the cell of a row (rows skipped since the last one stay empty). Returns
  //! how many rows the column grew by.
  std::size_t put(std::size_t row, Cell cell) {
    const std::size_t grown = row < size_ ? 0 : row + 1 - size_;
    Cell& slot = at_growing(row);
    slot = std::move(cell);
    if (grown != 0) size_ = row + 1;
    return grown;
  }

  //! The cell of a row below size().
  Cell& at(std::size_t row) noexcept {
    const auto [chunk, offset] = locate(row);
    return chunks_[chunk][offset];
  }

  //! Hands the cells of rows [first, size()) to `visit(row, cell)` in order,
  //! then frees the column.
  template <typename Visit>
  void drain(std::size_t first, Visit&& visit) {
    for (std::size_t row = first; row < size_; ++row)
      visit(row, std::move(at(row)));
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kFirstChunk = 16;
  static constexpr std::size_t kDoublings = 10;                         // 16 .. 8192
  static constexpr std::size_t kFullChunk = kFirstChunk << kDoublings;  // 16384 cells
  static constexpr std::size_t kGrowingRows = kFirstChunk * ((1u << kDoublings) - 1);

  static std::size_t capacity_of(std::size_t chunk) noexcept {
    return chunk < kDoublings ? kFirstChunk << chunk : kFullChunk;
  }
  static std::pair<std::size_t, std::size_t> locate(std::size_t row) noexcept {
    if (row < kGrowingRows) {
      const std::size_t k = std::bit_width(row / kFirstChunk + 1) - 1;
      return {k, row - kFirstChunk * ((std::size_t{1} << k) - 1)};
    }
    const std::size_t beyond = row - kGrowingRows;
    return {kDoublings + beyond / kFullChunk, beyond % kFullChunk};
  }
  Cell& at_growing(std::size_t row) {
    const auto [chunk, offset] = locate(row);
    while (chunks_.size() <= chunk) {
      chunks_.push_back(std::make_unique<Cell[]>(capacity_of(chunks_.size())));
    }
    return chunks_[chunk][offset];
  }

  std::vector<std::unique_ptr<Cell[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace brae::xlsx
