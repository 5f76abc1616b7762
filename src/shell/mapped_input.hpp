// An input file seen in place: its pages mapped read-only from the system's
// cache, so that a large workbook is read where it lies instead of being copied
// into memory before its sheets are read. A file shortened by another program
// while it is mapped would stop the process on a bus error at the first byte
// gone: while a MappedInput lives, that ends the run with a message naming the
// file instead, as a failed run, with no output written.
#pragma once

#include <string>
#include <string_view>

#include "shell/command_files.hpp"

namespace brae::shell {

class MappedInput {
 public:
  //! Maps `file`; an unreadable file is an Error naming it, as read_whole_file
  //! says it. `failure_prefix` starts the message of a file cut short.
  MappedInput(const NamedFile& file, std::string_view failure_prefix);
  ~MappedInput();
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  std::string_view bytes() const noexcept { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  // A file that cannot be mapped (empty, or on a file system that does not map) is read.
  std::string read_;
};

}  // namespace brae::shell
