// The process's thread budget: a count of free extra threads, taken and given
// back with atomic operations, so borrowing never blocks.
#include "table/thread_budget.hpp"

#include <algorithm>
#include <thread>

namespace brae {
namespace {

std::size_t budget_size() {
  return machine_cores() - 1;
}

std::atomic<std::size_t>& free_threads() {
  static std::atomic<std::size_t> free{budget_size()};
  return free;
}

}  // namespace

std::size_t machine_cores() {
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

BorrowedThreads::BorrowedThreads(std::size_t wanted) noexcept {
  std::atomic<std::size_t>& free = free_threads();
  std::size_t available = free.load();
  std::size_t taken = 0;
  do {
    taken = std::min(wanted, available);
  } while (taken > 0 && !free.compare_exchange_weak(available, available - taken));
  held_ = taken;
}

BorrowedThreads::~BorrowedThreads() {
  free_threads() += held_.exchange(0);
}

void BorrowedThreads::give_back_one() noexcept {
  std::size_t held = held_.load();
  while (held > 0 && !held_.compare_exchange_weak(held, held - 1)) {
  }
  if (held > 0) ++free_threads();
}

std::size_t threads_lent() noexcept {
  return budget_size() - free_threads().load();
}

}  // namespace brae
