// The archive's source: reads of the bytes last committed, and writes into a
// string of their own, committed whole or rolled back.
#include "xlsx/memory_archive.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "table/error.hpp"

namespace brae::xlsx {

MemoryArchive::MemoryArchive(std::size_t expected_bytes) : expected_bytes_(expected_bytes) {
  zip_error_init(&error_);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&MemoryArchive::callback, this, &error);
  if (source != nullptr) {
    archive_ = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive_ == nullptr) zip_source_free(source);
  }
  if (archive_ == nullptr) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_error_fini(&error_);
    throw Error("No se pudo preparar el libro xlsx en memoria: " + reason + ".");
  }
  zip_error_fini(&error);
}

MemoryArchive::~MemoryArchive() {
  zip_error_fini(&error_);
}

std::string MemoryArchive::take_bytes() {
  return std::move(committed_);
}

zip_int64_t MemoryArchive::callback(void* state, void* data, zip_uint64_t length,
                                    zip_source_cmd_t cmd) {
  return static_cast<MemoryArchive*>(state)->command(data, length, cmd);
}

zip_int64_t MemoryArchive::write(const void* data, zip_uint64_t length) {
  try {
    const std::size_t end = write_at_ + length;
    if (writing_.size() < end) {
      // Growing at the end, the usual case, by appending.
      const std::size_t kept = writing_.size() - std::min(writing_.size(), write_at_);
      std::memcpy(writing_.data() + write_at_, data, kept);
      writing_.append(static_cast<const char*>(data) + kept, length - kept);
    } else {
      std::memcpy(writing_.data() + write_at_, data, length);
    }
    write_at_ = end;
    return static_cast<zip_int64_t>(length);
  } catch (const std::bad_alloc&) {
    zip_error_set(&error_, ZIP_ER_MEMORY, 0);
    return -1;
  }
}

zip_int64_t MemoryArchive::command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      read_at_ = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::size_t n = std::min<std::size_t>(length, committed_.size() - read_at_);
      std::memcpy(data, committed_.data() + read_at_, n);
      read_at_ += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_SEEK_WRITE: {
      const bool reading = cmd == ZIP_SOURCE_SEEK;
      const std::string& bytes = reading ? committed_ : writing_;
      std::size_t& at = reading ? read_at_ : write_at_;
      const zip_int64_t offset =
          zip_source_seek_compute_offset(at, bytes.size(), data, length, &error_);
      if (offset < 0) return -1;
      at = static_cast<std::size_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(read_at_);
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(write_at_);
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE;
      st->size = committed_.size();
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_BEGIN_WRITE:
      try {
        writing_.clear();
        writing_.reserve(expected_bytes_);
      } catch (const std::bad_alloc&) {
        zip_error_set(&error_, ZIP_ER_MEMORY, 0);
        return -1;
      }
      write_at_ = 0;
      return 0;
    case ZIP_SOURCE_WRITE:
      return write(data, length);
    case ZIP_SOURCE_COMMIT_WRITE:
      committed_ = std::move(writing_);
      writing_ = std::string();
      return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
      writing_ = std::string();
      return 0;
    case ZIP_SOURCE_REMOVE:
      committed_ = std::string();
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
          ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace brae::xlsx
