// The inflating thread and the hand-over of its blocks.
#include "xlsx/read_ahead.hpp"

#include <cstring>
#include <system_error>

namespace brae::xlsx {

ReadAhead::ReadAhead(PartReader& input)
    : input_(input), thread_(input.whole() || input.declared() < kThreadFromBytes ? 0 : 1) {
  if (thread_.count() == 0) return;
  try {
    worker_ = std::thread([this] { produce(); });
  } catch (const std::system_error&) {
    thread_.give_back_one();
  }
}

ReadAhead::~ReadAhead() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void ReadAhead::produce() {
  try {
    for (;;) {
      std::vector<char> block;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
          block = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      block.resize(kBlockBytes);
      const std::size_t got = input_.read(block.data(), block.size());
      block.resize(got);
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
  if (!worker_.joinable()) return input_.read(out, capacity);
  if (current_pos_ == current_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
    if (ready_.empty()) {
      if (failure_) std::rethrow_exception(failure_);
      return 0;
    }
    if (current_.capacity() != 0) spare_.push_back(std::move(current_));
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
