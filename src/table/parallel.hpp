// Work on long columns split across threads.
//
// parallel_for(n, grain, f) calls f(begin, end) on consecutive slices of
// [0, n), each on its own thread, when n is large enough to repay starting
// them; otherwise f(0, n) runs on the calling thread. Slices never overlap, so f
// may write the elements of its slice of a shared, pre-sized output.
// parallel_tasks(count, worth_threads, f) calls f(i) for every task i < count,
// the tasks shared among threads when worth_threads holds.
// In both, the first exception thrown is rethrown on the calling thread once
// all work is done. Memory bandwidth, not cores, bounds column work, so a few
// threads suffice.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brae::detail {

//! Rows below which a column operation stays on one thread.
constexpr std::size_t kParallelGrain = 1 << 17;
constexpr std::size_t kMaxThreads = 4;

template <class F>
void parallel_for(std::size_t n, std::size_t grain, F&& f) {
  std::size_t hardware = std::max<unsigned>(1, std::thread::hardware_concurrency());
  std::size_t slices = std::min({hardware, kMaxThreads, n / std::max<std::size_t>(grain, 1)});
  if (slices <= 1) {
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
      run(begin, end);
    }
  }
  run(0, std::min(n, step));
  for (std::thread& t : threads)
    t.join();
  if (failure) std::rethrow_exception(failure);
}

template <class F>
void parallel_tasks(std::size_t count, bool worth_threads, F&& f) {
  std::size_t hardware = std::max<unsigned>(1, std::thread::hardware_concurrency());
  std::size_t workers = worth_threads ? std::min({hardware, kMaxThreads, count}) : 1;
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      f(i);
    return;
  }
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
  threads.reserve(workers - 1);
  for (std::size_t w = 1; w < workers; ++w) {
    // A thread the system refuses leaves its share to the others.
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : threads)
    t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace brae::detail
