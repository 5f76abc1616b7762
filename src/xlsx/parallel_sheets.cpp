// The threads of a workbook's sheets and the choice of the error to raise.
#include "xlsx/parallel_sheets.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>

#include "table/thread_budget.hpp"

namespace brae::xlsx {

bool read_sheets_at_once(const std::vector<std::uint64_t>& sizes,
                         const std::function<void(std::size_t)>& read, bool* at_once) {
  const std::size_t count = sizes.size();
  std::uint64_t declared = 0;
  for (const std::uint64_t size : sizes)
    declared += std::min(size, kSheetsAtOnceFromBytes);
  const bool worth_threads = count > 1 && declared >= kSheetsAtOnceFromBytes;
  BorrowedThreads extra(worth_threads ? count - 1 : 0);
  if (at_once != nullptr) *at_once = false;
  if (extra.count() == 0) {
    for (std::size_t i = 0; i < count; ++i)
      read(i);
    return false;
  }
  // Read largest first, even when the system lends no thread after all.
  if (at_once != nullptr) *at_once = true;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

  std::vector<std::exception_ptr> failures(count);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> first_failed{count};
  auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) {
      const std::size_t sheet = order[k];
      // A sheet after one that failed would not have been read.
      if (sheet > first_failed.load()) continue;
      try {
        read(sheet);
      } catch (...) {
        failures[sheet] = std::current_exception();
        std::size_t seen = first_failed.load();
        while (sheet < seen && !first_failed.compare_exchange_weak(seen, sheet)) {
        }
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(extra.count());
  for (std::size_t t = extra.count(); t > 0; --t) {
    // A thread the system refuses leaves its share to the others.
    try {
      // A thread with no sheet left to start hands its place back at once, for
      // the rows of a large sheet still being read (row_chunks.hpp).
      threads.emplace_back([&] {
        work();
        extra.give_back_one();
      });
    } catch (const std::system_error&) {
      extra.give_back_one();
    }
  }
  work();
  for (std::thread& thread : threads)
    thread.join();
  const std::size_t failed = first_failed.load();
  if (failed < count) std::rethrow_exception(failures[failed]);
  return true;
}

}  // namespace brae::xlsx
