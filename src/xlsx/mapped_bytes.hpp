// A byte buffer for what lives only while one part is read (its bytes as
// stored, its whole inflated text), left unfilled. A large one is mapped pages
// of its own, given back to the system when freed, and never through the
// allocator, whose threshold for mapping its own blocks would otherwise rise
// to their size and keep later blocks of that size in its heaps after they
// are freed. A small one (most parts) comes from the allocator, below the
// size from which it maps blocks itself, so a map and an unmap of the whole
// process's address space are not paid for a few kilobytes.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

namespace brae::xlsx {

class MappedBytes {
 public:
  //! Below this size a buffer comes from the allocator: under the threshold
  //! from which the C library maps a block of its own (128 KiB at the least).
  static constexpr std::size_t kMappedFrom = 64 << 10;

  MappedBytes() = default;
  explicit MappedBytes(std::size_t size) : size_(size) {
    if (size_ == 0) return;
    if (size_ < kMappedFrom) {
      data_ = static_cast<char*>(::operator new(size_));
      return;
    }
    void* memory =
        ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(memory);
  }
  MappedBytes(MappedBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MappedBytes& operator=(MappedBytes&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes() {
    if (data_ == nullptr) return;
    if (size_ < kMappedFrom)
      ::operator delete(data_);
    else
      ::munmap(data_, size_);
  }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brae::xlsx
