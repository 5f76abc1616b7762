// Eight browsers at once on one server, posting inventories to value (module 1)
// and valued inventories to summarise (module 2), while another replaces the
// reference inputs back and forth between two operators. Each download must be
// the single-run result for the inputs that run took, whole: a valuation that
// mixed one operator's BRA0 with the other's Listas, or read a workbook while
// it was being replaced, gives a result equal to neither. No request may fail.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "robustness/live_app.hpp"

namespace brae::robustness {
namespace {

constexpr int kClientThreads = 8;
constexpr int kPostsPerClient = 6;
constexpr int kSetupReplacements = 10;

TEST(ConcurrentUse, DownloadsMatchTheirSingleRunsWhileSetupsAlternate) {
  LiveApp live;
  const OperatorFiles a = sample_operator(live.working_folder() / "operador_a", 1);
  const OperatorFiles b = sample_operator(live.working_folder() / "operador_b", 2);

  // The single-run results, one request at a time.
  BrowserClient alone(live.port);
  ASSERT_TRUE(setup_succeeded(alone, b));
  const auto valued_b = download(alone, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(setup_succeeded(alone, a));
  const auto valued_a = download(alone, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(valued_a && valued_b) << live.console.text();
  const auto summary = download(alone, valued_upload(*valued_a), kModule2Submit);
  ASSERT_TRUE(summary) << live.console.text();
  const std::string content_a = workbook_content(*valued_a);
  const std::string content_b = workbook_content(*valued_b);
  const std::string summary_content = workbook_content(*summary);
  ASSERT_NE(content_a, content_b) << "the two operators must give different valuations";

  std::atomic<int> failed_posts{0}, mixed_valuations{0}, wrong_summaries{0};
  std::atomic<int> from_a{0}, from_b{0}, failed_setups{0};
  std::atomic<bool> clients_done{false};

  std::thread replacer([&] {
    BrowserClient admin(live.port);
    for (int i = 0; i < kSetupReplacements || !clients_done; ++i) {
      if (!setup_succeeded(admin, i % 2 == 0 ? b : a)) ++failed_setups;
      if (i >= 4 * kSetupReplacements) break;  // the clients are stuck: stop here
    }
  });
  std::vector<std::thread> clients;
  for (int t = 0; t < kClientThreads; ++t) {
    clients.emplace_back([&, t] {
      BrowserClient browser(live.port);
      for (int i = 0; i < kPostsPerClient; ++i) {
        if ((t + i) % 2 == 0) {
          const auto valued = download(browser, inventory_upload(a.inventory), kModule1Submit);
          if (!valued) {
            ++failed_posts;
            continue;
          }
          const std::string content = workbook_content(*valued);
          if (content == content_a) {
            ++from_a;
          } else if (content == content_b) {
            ++from_b;
          } else {
            ++mixed_valuations;
          }
        } else {
          const auto summed = download(browser, valued_upload(*valued_a), kModule2Submit);
          if (!summed) {
            ++failed_posts;
          } else if (workbook_content(*summed) != summary_content) {
            ++wrong_summaries;
          }
        }
      }
    });
  }
  for (auto& client : clients)
    client.join();
  clients_done = true;
  replacer.join();

  EXPECT_EQ(failed_posts, 0) << live.console.text();
  EXPECT_EQ(failed_setups, 0) << live.console.text();
  EXPECT_EQ(mixed_valuations, 0);
  EXPECT_EQ(wrong_summaries, 0);
  EXPECT_EQ(from_a + from_b, kClientThreads * kPostsPerClient / 2);

  // The server is still up and holds the last setup.
  BrowserClient after(live.port);
  const auto last = download(after, inventory_upload(a.inventory), kModule1Submit);
  ASSERT_TRUE(last);
  const std::string last_content = workbook_content(*last);
  EXPECT_TRUE(last_content == content_a || last_content == content_b);
}

}  // namespace
}  // namespace brae::robustness
