// Work on long columns split across threads borrowed from the process's
// thread budget (table/thread_budget.hpp).
//
// parallel_for(n, grain, f) calls f(begin, end) on consecutive slices of
// [0, n), each on its own thread, when n is large enough to repay starting
// them; otherwise, or when the budget has no thread free, f(0, n) runs on the
// calling thread. Slices never overlap, so f may write the elements of its
// slice of a shared, pre-sized output.
// parallel_tasks(count, worth_threads, f) calls f(i) for every task i < count,
// the tasks shared among threads when worth_threads holds;
// parallel_tasks_up_to(count, most_threads, f) the same on at most
// most_threads threads, the calling thread among them.
// The borrowed threads go back to the budget once they have ended (joined), so
// the budget bounds the threads alive, not only those at work; a thread of a
// task list that finds no task left gives its place back as it ends, for the
// work still running elsewhere (a long task keeps the list from being
// joined). In all, the first exception thrown is rethrown on the calling
// thread once all work is done. Memory bandwidth, not cores, bounds column
// work, so a few threads suffice.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "table/thread_budget.hpp"

namespace brae::detail {

//! Rows below which a column operation stays on one thread.
constexpr std::size_t kParallelGrain = 1 << 17;
constexpr std::size_t kMaxThreads = 4;

template <class F>
void parallel_for(std::size_t n, std::size_t grain, F&& f) {
  const std::size_t wanted = std::min(kMaxThreads, n / std::max<std::size_t>(grain, 1));
  if (wanted <= 1) {
    f(std::size_t{0}, n);
    return;
  }
  BorrowedThreads extra(wanted - 1);
  const std::size_t slices = extra.count() + 1;
  if (slices == 1) {
    f(std::size_t{0}, n);
    return;
  }
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto run = [&](std::size_t begin, std::size_t end) {
    try {
      f(begin, end);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(slices - 1);
  const std::size_t step = (n + slices - 1) / slices;
  for (std::size_t s = 1; s < slices; ++s) {
    std::size_t begin = s * step, end = std::min(n, begin + step);
    if (begin >= end) continue;
    // A thread the system refuses leaves its slice to the calling thread.
    try {
      threads.emplace_back(run, begin, end);
    } catch (const std::system_error&) {
      extra.give_back_one();
      run(begin, end);
    }
  }
  run(0, std::min(n, step));
  for (std::thread& t : threads)
    t.join();
  if (failure) std::rethrow_exception(failure);
}

template <class F>
void parallel_tasks_up_to(std::size_t count, std::size_t most_threads, F&& f) {
  const std::size_t wanted = std::min(most_threads, count);
  if (wanted <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      f(i);
    return;
  }
  BorrowedThreads extra(wanted - 1);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        f(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(extra.count());
  for (std::size_t w = extra.count(); w > 0; --w) {
    // A thread the system refuses leaves its share to the others.
    try {
      threads.emplace_back([&] {
        work();
        extra.give_back_one();
      });
    } catch (const std::system_error&) {
      extra.give_back_one();
    }
  }
  work();
  for (std::thread& t : threads)
    t.join();
  if (failure) std::rethrow_exception(failure);
}

template <class F>
void parallel_tasks(std::size_t count, bool worth_threads, F&& f) {
  parallel_tasks_up_to(count, worth_threads ? kMaxThreads : 1, std::forward<F>(f));
}

}  // namespace brae::detail
