// The process's thread budget: a borrower gets what is free and never waits;
// with nothing free, column work and task lists run whole on the calling
// thread, with the same result; everything borrowed comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "table/parallel.hpp"
#include "table/thread_budget.hpp"

namespace brae {
namespace {

// The threads that ran the pieces of a parallel_for and of a task list, and
// whether every element and task was done exactly once.
struct Spread {
  std::set<std::thread::id> threads;
  bool each_once = true;
};

Spread spread_of_work() {
  constexpr std::size_t kRows = 4 * detail::kParallelGrain;
  constexpr std::size_t kTasks = 16;
  std::vector<int> rows(kRows, 0), tasks(kTasks, 0);
  std::mutex mutex;
  Spread spread;
  detail::parallel_for(kRows, detail::kParallelGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      ++rows[i];
    std::lock_guard lock(mutex);
    spread.threads.insert(std::this_thread::get_id());
  });
  detail::parallel_tasks_up_to(kTasks, kTasks, [&](std::size_t i) {
    ++tasks[i];
    std::lock_guard lock(mutex);
    spread.threads.insert(std::this_thread::get_id());
  });
  for (int count : rows)
    spread.each_once = spread.each_once && count == 1;
  for (int count : tasks)
    spread.each_once = spread.each_once && count == 1;
  return spread;
}

TEST(ThreadBudget, WorkRunsOnTheCallingThreadWhenNoThreadIsFree) {
  ASSERT_EQ(threads_lent(), 0u);
  const std::size_t budget = machine_cores() - 1;
  {
    const BorrowedThreads everything(budget + 5);
    EXPECT_EQ(everything.count(), budget);
    EXPECT_EQ(threads_lent(), budget);
    const BorrowedThreads none(3);
    EXPECT_EQ(none.count(), 0u);

    const Spread alone = spread_of_work();
    EXPECT_TRUE(alone.each_once);
    EXPECT_EQ(alone.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  }
  EXPECT_EQ(threads_lent(), 0u);

  const Spread shared = spread_of_work();
  EXPECT_TRUE(shared.each_once);
  if (budget > 0) {
    EXPECT_GT(shared.threads.size(), 1u);
  }
  EXPECT_EQ(threads_lent(), 0u);
}

// A task list's thread that finds no task left gives its place back while a
// long task still runs elsewhere: the list holds only the threads at work.
TEST(ThreadBudget, AThreadWithNoTaskLeftGivesItsPlaceBackAtOnce) {
  ASSERT_EQ(threads_lent(), 0u);
  if (machine_cores() < 3) GTEST_SKIP() << "no two threads to lend";
  std::atomic<bool> others_gave_back{false};
  detail::parallel_tasks_up_to(8, 3, [&](std::size_t task) {
    if (task != 0) return;
    // The other tasks are short; their threads end while this one waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (threads_lent() > 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    others_gave_back = threads_lent() <= 1;
  });
  EXPECT_TRUE(others_gave_back);
  EXPECT_EQ(threads_lent(), 0u);
}

}  // namespace
}  // namespace brae
