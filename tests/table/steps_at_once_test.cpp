// Steps done at once: every step runs to its end, on borrowed threads or, with
// none free, on the calling thread alone; the failure raised is the first
// failing step's in the order given, even when a later step fails sooner.
#include "table/steps_at_once.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "table/thread_budget.hpp"

namespace brae {
namespace {

// Four steps: the second and the fourth fail, the fourth as soon as it starts
// and the second only once the fourth has failed (or after a while, when the
// steps run one after another). Returns the message raised; counts the steps
// that ran to their end.
std::string failure_of_steps(std::atomic<int>& finished) {
  std::atomic<bool> last_failed{false};
  const auto wait_for_last = [&] {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!last_failed && std::chrono::steady_clock::now() < give_up)
      std::this_thread::yield();
  };
  try {
    steps_at_once({[&] { ++finished; },
                   [&] {
                     wait_for_last();
                     ++finished;
                     throw std::runtime_error("segundo");
                   },
                   [&] { ++finished; },
                   [&] {
                     ++finished;
                     last_failed = true;
                     throw std::runtime_error("cuarto");
                   }});
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "sin fallo";
}

TEST(StepsAtOnce, EveryStepRunsAndTheFirstFailureInOrderIsRaised) {
  ASSERT_EQ(threads_lent(), 0u);
  std::atomic<int> finished{0};
  EXPECT_EQ(failure_of_steps(finished), "segundo");
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(threads_lent(), 0u);
  {
    const BorrowedThreads everything(machine_cores());
    std::atomic<int> alone{0};
    EXPECT_EQ(failure_of_steps(alone), "segundo");
    EXPECT_EQ(alone, 4);
  }
  EXPECT_EQ(threads_lent(), 0u);
}

TEST(StepsAtOnce, StepsThatAllSucceedRaiseNothing) {
  int done[3] = {0, 0, 0};
  steps_at_once({[&] { done[0] = 1; }, [&] { done[1] = 2; }, [&] { done[2] = 3; }});
  EXPECT_EQ(done[0] + done[1] + done[2], 6);
}

}  // namespace
}  // namespace brae
