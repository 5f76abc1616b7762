// Inflating a part on a thread of its own while the caller parses what came
// before: sheet parts are both inflated and scanned, and the two together take
// nearly twice as long one after the other. At most kBlocks blocks of kBlockBytes
// wait at a time, so memory stays bounded; an Error raised while inflating is
// raised again to the reader, in order, after the bytes that preceded it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

class ReadAhead {
 public:
  //! Starts inflating `input` on a thread of its own. "input" (and the package
  //! it reads from) must remain live while this ReadAhead exists: the thread
  //! reads it until the destructor stops and joins it.
  explicit ReadAhead(PartReader& input);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();

  //! Fills up to `capacity` bytes; 0 at the end of the part.
  std::size_t read(char* out, std::size_t capacity);

 private:
  static constexpr std::size_t kBlockBytes = 1 << 20;
  static constexpr std::size_t kBlocks = 4;

  void produce();

  PartReader& input_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> ready_;
  bool finished_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<char> current_;
  std::size_t current_pos_ = 0;
  std::thread worker_;
};

}  // namespace brae::xlsx
