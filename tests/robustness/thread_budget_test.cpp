// Eight browsers posting inventories to value at once share the machine's
// cores: every run borrows its extra threads (its sheets, long column
// operations, the deflater of each worksheet) from the process's one budget,
// so the process holds the idle server's threads, the threads of the eight
// requests and at most the budget's on top, never eight times a run's own.
// Every download is still the single-run result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "robustness/live_app.hpp"
#include "table/thread_budget.hpp"

namespace brae::robustness {
namespace {

constexpr int kClients = 8;
//! Rows of a typical UC sheet: enough for each run to last while the others
//! run, small enough for the sanitizer builds.
constexpr std::size_t kRows = 2000;

std::size_t threads_now() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
  }
  return 0;
}

TEST(ConcurrentUse, EightValuationsAtOnceShareOneThreadBudget) {
  LiveApp live;
  std::ostringstream quiet;
  const fs::path folder = live.working_folder() / "operador";
  sample::write_sample_operator(folder, {.rows = kRows, .seed = 3}, shipped_catalogues(), quiet);
  const OperatorFiles files{file_bytes(folder / sample::kBra0File),
                            file_bytes(folder / sample::kListasFile),
                            file_bytes(folder / "ORDEMO_inventario_BRAE.xlsx")};
  BrowserClient alone(live.port);
  ASSERT_TRUE(setup_succeeded(alone, files));
  const auto single = download(alone, inventory_upload(files.inventory), kModule1Submit);
  ASSERT_TRUE(single) << live.console.text();
  const std::string expected = workbook_content(*single);

  const std::size_t idle = threads_now();
  std::atomic<bool> done{false};
  std::atomic<std::size_t> peak{idle};
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak.load(), threads_now());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Each client loads its page first; then all post at once.
  std::atomic<int> ready{0};
  std::vector<std::string> downloads(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      BrowserClient browser(live.port);
      const std::string body =
          shell::testing::multipart_body({{"csrf_token", std::nullopt, browser.fresh_token()},
                                          inventory_upload(files.inventory),
                                          {"submit", std::nullopt, kModule1Submit}});
      ++ready;
      while (ready < kClients)
        std::this_thread::yield();
      const auto result = browser.post(body);
      if (result && result->status == 200) downloads[static_cast<std::size_t>(c)] = result->body;
    });
  }
  for (std::thread& client : clients)
    client.join();
  done = true;
  sampler.join();

  for (const std::string& valued : downloads) {
    EXPECT_EQ(valued.empty() ? std::string() : workbook_content(valued), expected)
        << live.console.text();
  }
  // Above the idle server: the test's own clients and sampler, one reading
  // thread per request while it reads its upload, and the budget.
  const std::size_t allowed = kClients + 1 + kClients + (machine_cores() - 1);
  EXPECT_LE(peak - idle, allowed) << "idle " << idle << ", peak " << peak;
  EXPECT_EQ(threads_lent(), 0u) << "every borrowed thread is given back";
}

}  // namespace
}  // namespace brae::robustness
