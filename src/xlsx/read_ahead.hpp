// Inflating a part on a thread of its own while the caller parses what came
// before: sheet parts are both inflated and scanned, and the two together take
// nearly twice as long one after the other. At most kBlocks blocks of kBlockBytes
// wait at a time, so memory stays bounded; an Error raised while inflating is
// raised again to the reader, in order, after the bytes that preceded it.
//
// The thread is borrowed from the process's thread budget, and only for a
// part inflated as it is read and large enough to repay it: a small part, a
// part inflated whole on its first read, or no thread free, and the reader
// inflates on its own thread as it reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "table/thread_budget.hpp"
#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

class ReadAhead {
 public:
  //! Starts inflating `input` on a thread of its own when that repays. "input"
  //! (and the package it reads from) must remain live while this ReadAhead
  //! exists: the thread reads it until the destructor stops and joins it.
  explicit ReadAhead(PartReader& input);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  ~ReadAhead();

  //! Fills up to `capacity` bytes; 0 at the end of the part.
  std::size_t read(char* out, std::size_t capacity);
  //! The part's declared inflated size.
  std::uint64_t size_hint() const noexcept { return input_.declared(); }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 20;
  static constexpr std::size_t kBlocks = 4;
  // Parts smaller than this are read without a thread of their own.
  static constexpr std::uint64_t kThreadFromBytes = 8 * kBlockBytes;

  void produce();

  PartReader& input_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<char>> ready_;
  std::vector<std::vector<char>> spare_;  // blocks read, for the inflater to fill again
  bool finished_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<char> current_;
  std::size_t current_pos_ = 0;
  BorrowedThreads thread_;
  std::thread worker_;
};

}  // namespace brae::xlsx
