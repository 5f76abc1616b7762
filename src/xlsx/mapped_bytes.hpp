// A byte buffer of mapped pages of its own, for the large buffers that live
// only while one part is read (its bytes as stored, its whole inflated text):
// given back to the system when freed, and never through the allocator, whose
// threshold for mapping its own blocks would otherwise rise to their size and
// keep later blocks of that size in its heaps after they are freed.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

namespace brae::xlsx {

class MappedBytes {
 public:
  MappedBytes() = default;
  explicit MappedBytes(std::size_t size) : size_(size) {
    if (size_ == 0) return;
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
    if (data_ != nullptr) ::munmap(data_, size_);
  }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brae::xlsx
