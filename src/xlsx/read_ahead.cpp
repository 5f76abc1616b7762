// The inflating thread and the hand-over of its blocks.
#include "xlsx/read_ahead.hpp"

#include <cstring>

namespace brae::xlsx {

// Runs a producer and a consumer around one lock: produce() inflates blocks on worker_ and queues
// them in ready_, and read() copies them out on the caller's thread. The mutex guards ready_,
// finished_, failure_ and stopping_, while current_ and current_pos_ are touched by the reader
// alone. worker_ is declared last, so the thread starts with the other members already built.
ReadAhead::ReadAhead(PartReader& input) : input_(input), worker_([this] { produce(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // A block being inflated is finished before the join returns.
  worker_.join();
}

void ReadAhead::produce() {
  try {
    for (;;) {
      std::vector<char> block(kBlockBytes);
      const std::size_t got = input_.read(block.data(), block.size());
      block.resize(got);
      // The lock is taken only after the inflating, so read() can go on emptying the queue
      // meanwhile.
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || ready_.size() < kBlocks; });
      if (stopping_) return;
      if (got == 0) {
        finished_ = true;
        changed_.notify_all();
        return;
      }
      ready_.push_back(std::move(block));
      changed_.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
    finished_ = true;
    changed_.notify_all();
  }
}

std::size_t ReadAhead::read(char* out, std::size_t capacity) {
  if (current_pos_ == current_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
    if (ready_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return 0;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    current_pos_ = 0;
    changed_.notify_all();
  }
  const std::size_t n = std::min(capacity, current_.size() - current_pos_);
  std::memcpy(out, current_.data() + current_pos_, n);
  current_pos_ += n;
  return n;
}

}  // namespace brae::xlsx
