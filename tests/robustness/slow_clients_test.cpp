// Clients that hold connections without finishing a request: heads that never
// end, connections opened and left idle, posts whose body stops. None of them
// may keep the page from loading, and the server lets go of each one past its
// deadline. The bounds asserted are generous (the page is answered in
// milliseconds; bench/bench_connections.sh measures it): a failure here means a
// request waited for a slow client, not a slow machine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "robustness/live_app.hpp"
#include "shell/connection_loop.hpp"
#include "shell/connection_stream.hpp"

namespace brae::robustness {
namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr int kSlowHeads = 50;
constexpr int kIdleConnections = 200;
//! More than the connections the server holds at once.
constexpr int kSlowBodies = 300;
//! The page and its stylesheet, asked for while the slow clients hold on.
constexpr seconds kPageAnsweredWithin{5};
//! Slack past a deadline for the server to act on it.
constexpr seconds kSlack{15};

std::string host(int port) {
  return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

//! Loads the page and its stylesheet as a browser would; the time it took.
Clock::duration page_load(int port) {
  const auto start = Clock::now();
  BrowserClient browser(port);
  auto page = browser.get();
  EXPECT_TRUE(page && page->status == 200);
  auto style = browser.get("/static/style.css");
  EXPECT_TRUE(style && style->status == 200);
  return Clock::now() - start;
}

std::vector<std::unique_ptr<RawClient>> open_clients(int port, int count, const std::string& sent) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port));
    EXPECT_TRUE(clients.back()->connected());
    clients.back()->send(sent);
  }
  return clients;
}

TEST(SlowClients, ThePageLoadsWhileSlowHeadsAndIdleConnectionsAreHeldAndEachIsLetGo) {
  LiveApp live;
  auto slow_heads =
      open_clients(live.port, kSlowHeads, "GET / HTTP/1.1\r\n" + host(live.port) + "X-Lento: a");
  auto idle = open_clients(live.port, kIdleConnections, "");
  // A post whose body stops after its first bytes.
  RawClient stalled(live.port);
  stalled.send(post_request(live.port, "", "--", 1 << 20));

  EXPECT_LT(page_load(live.port), kPageAnsweredWithin);

  const auto let_go = [](RawClient& client, seconds deadline) {
    return client.receive_until_closed(deadline + kSlack);
  };
  for (auto& client : slow_heads) {
    const auto answer = let_go(*client, shell::kHeadDeadline);
    ASSERT_TRUE(answer) << "a head that never ends is let go";
    EXPECT_EQ(answer->rfind("HTTP/1.1 408 Request Timeout", 0), 0u);
  }
  for (auto& client : idle) {
    ASSERT_TRUE(let_go(*client, shell::kIdleTimeout)) << "an idle connection is closed";
  }
  const auto refused = let_go(stalled, shell::kBodyStallTimeout);
  ASSERT_TRUE(refused) << "a body that stops is abandoned";
  EXPECT_EQ(refused->rfind("HTTP/1.1 400", 0), 0u) << *refused;
  EXPECT_LT(page_load(live.port), kPageAnsweredWithin);
}

TEST(SlowClients, PostsWhoseBodiesStopLeaveWorkersForThePage) {
  LiveApp live;
  // Every worker that takes bodies is held, and the rest wait for one.
  auto slow_bodies =
      open_clients(live.port, kSlowBodies, post_request(live.port, "", "--", 1 << 20));
  EXPECT_LT(page_load(live.port), kPageAnsweredWithin);
}

}  // namespace
}  // namespace brae::robustness
