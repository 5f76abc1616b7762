// One budget of threads for the whole process. The machine's cores are shared
// by every piece of work that can use more than the thread it runs on: a
// valuation run's sheets, the long column operations, the deflater of a
// worksheet being written. Such work borrows extra threads from the budget and
// never waits for them: it takes what is free now, possibly nothing, and then
// runs on the calling thread alone.
//
// The budget holds one thread fewer than the machine has cores, since every
// calling thread (a server worker answering a request, a command's main
// thread) does its share of the work too: one run alone can use every core,
// and eight runs at once use their eight threads and the budget's, not eight
// times as many.
#pragma once

#include <atomic>
#include <cstddef>

namespace brae {

//! The cores the system reports, at least 1.
std::size_t machine_cores();

//! Extra threads borrowed from the process's budget, given back when this goes
//! (after the threads have been joined).
class BorrowedThreads {
 public:
  //! Up to `wanted` threads, as many as are free now (possibly none).
  explicit BorrowedThreads(std::size_t wanted) noexcept;
  ~BorrowedThreads();
  BorrowedThreads(const BorrowedThreads&) = delete;
  BorrowedThreads& operator=(const BorrowedThreads&) = delete;

  //! The threads held now.
  std::size_t count() const noexcept { return held_.load(); }
  //! Gives back one thread that the system refused to start.
  void give_back_one() noexcept;

 private:
  std::atomic<std::size_t> held_{0};
};

//! Threads of the budget lent out at this moment.
std::size_t threads_lent() noexcept;

}  // namespace brae
