// An archive written into memory: libzip writes it through a source of our
// own into one string, handed over as it is once the archive is closed. (The
// library's own memory buffer holds the bytes in fragments and gives them out
// only by copying them, which for a large workbook is a second copy of it.)
#pragma once

#include <zip.h>

#include <cstddef>
#include <string>

namespace brae::xlsx {

class MemoryArchive {
 public:
  //! An empty archive; `expected_bytes` of room are set aside for it when it is
  //! written, so that a workbook of about that size is not moved as it grows.
  explicit MemoryArchive(std::size_t expected_bytes = 0);
  MemoryArchive(const MemoryArchive&) = delete;
  MemoryArchive& operator=(const MemoryArchive&) = delete;
  ~MemoryArchive();

  //! The archive to add entries to, which must be closed or discarded (and
  //! with it its source) while this lives.
  zip_t* archive() const noexcept { return archive_; }
  //! Once the archive is closed: its bytes.
  std::string take_bytes();

  //! libzip's callback for the archive's source (state: this object).
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd);

 private:
  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd);
  zip_int64_t write(const void* data, zip_uint64_t length);

  std::size_t expected_bytes_;
  zip_t* archive_ = nullptr;
  zip_error_t error_{};
  std::string committed_;  // the archive as last written
  std::string writing_;    // the archive being written
  std::size_t read_at_ = 0;
  std::size_t write_at_ = 0;
};

}  // namespace brae::xlsx
