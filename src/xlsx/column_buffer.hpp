// The cells of one column while its sheet is scanned: dense by row, stored in
// chunks that start small (a sparse column of a wide sheet costs little) and
// grow to a fixed size (a long column never moves its cells). A column's chunks
// are freed once it is moved into its table, so reading holds the sheet twice
// for one column at most. Full-size chunks are mapped pages of their own, given
// back to the system when freed, so the memory of drained columns is really
// released before the next column of the table is allocated.
#pragma once

#include <sys/mman.h>

#include <bit>
#include <cstddef>
#include <memory>
#include <new>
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

  //! Cells the column would allocate to hold `row`: 0 when it holds it already.
  std::size_t cells_to_hold(std::size_t row) const noexcept {
    if (row < capacity_) return 0;
    std::size_t cells = 0;
    for (std::size_t k = chunks_.size(); k <= locate(row).first; ++k)
      cells += capacity_of(k);
    return cells;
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
    release();
  }

  ColumnBuffer() = default;
  ColumnBuffer(ColumnBuffer&& other) noexcept
      : chunks_(std::move(other.chunks_)), size_(other.size_), capacity_(other.capacity_) {
    other.chunks_.clear();
    other.size_ = 0;
    other.capacity_ = 0;
  }
  ColumnBuffer& operator=(ColumnBuffer&&) = delete;
  ColumnBuffer(const ColumnBuffer&) = delete;
  ~ColumnBuffer() { release(); }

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
      const std::size_t cells = capacity_of(chunks_.size());
      chunks_.push_back(allocate(cells));
      capacity_ += cells;
    }
    return chunks_[chunk][offset];
  }
  static Cell* allocate(std::size_t cells) {
    void* memory = nullptr;
    if (cells == kFullChunk) {
      memory = ::mmap(nullptr, cells * sizeof(Cell), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (memory == MAP_FAILED) throw std::bad_alloc();
    } else {
      memory = ::operator new(cells * sizeof(Cell));
    }
    Cell* out = static_cast<Cell*>(memory);
    for (std::size_t i = 0; i < cells; ++i)
      new (out + i) Cell();
    return out;
  }
  void release() noexcept {
    for (std::size_t k = 0; k < chunks_.size(); ++k) {
      const std::size_t cells = capacity_of(k);
      for (std::size_t i = 0; i < cells; ++i)
        chunks_[k][i].~Cell();
      if (cells == kFullChunk) {
        ::munmap(chunks_[k], cells * sizeof(Cell));
      } else {
        ::operator delete(chunks_[k]);
      }
    }
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
    capacity_ = 0;
  }

  std::vector<Cell*> chunks_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // rows [0, capacity_) have their cells allocated
};

}  // namespace brae::xlsx
