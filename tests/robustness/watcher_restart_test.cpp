// The program as the user runs it, its serving process killed with kill -9 in
// the middle of a module-1 post, as the system does when memory runs out: the
// watcher starts it again at once and says why, and the new serving process
// begins without the loaded inputs, which the page shows. A serving process
// that keeps dying right after its start is given up.
#include <gtest/gtest.h>

#include <csignal>

#include "robustness/live_app.hpp"
#include "shell/program_support.hpp"
#include "shell/watcher.hpp"

namespace brae::robustness {
namespace {

using shell::testing::Program;
using shell::testing::serving_process_of;

constexpr const char* kSetupNeeded =
    "Antes de ejecutar este módulo, cargue los insumos requeridos en la sección superior.";

class WatcherRestart : public ::testing::Test {
 protected:
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  //! Kills the serving process the watcher has now.
  void kill_serving_process() {
    const pid_t serving = serving_process_of(program.pid());
    ASSERT_GT(serving, 0) << program.output();
    ASSERT_EQ(::kill(serving, SIGKILL), 0);
  }

  shell::testing::TempFolder folder;
  shell::testing::ReservedPort reserved;
  int port = reserved.port();
  Program program{shell::testing::program_copy(folder.path()), folder.path(), port};
};

TEST_F(WatcherRestart, AServingProcessKilledDuringAPostIsStartedAgainWithoutItsInputs) {
  ASSERT_TRUE(program.wait_for(address())) << program.output();
  const OperatorFiles a = sample_operator(folder.path() / "operador", 1);
  BrowserClient browser(port);
  ASSERT_TRUE(setup_succeeded(browser, a)) << program.output();

  // Half of a module-1 post has arrived when the serving process is killed.
  const std::string body =
      shell::testing::multipart_body({{"csrf_token", std::nullopt, browser.fresh_token()},
                                      inventory_upload(a.inventory),
                                      {"submit", std::nullopt, kModule1Submit}});
  RawClient poster(port);
  poster.send(post_request(port, browser.cookie(), body.substr(0, body.size() / 2), body.size()));
  kill_serving_process();
  const auto answer = poster.receive_until_closed(std::chrono::seconds(30));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "") << "the killed process answered nothing";

  ASSERT_TRUE(program.wait_for(address(), 2)) << program.output();
  EXPECT_NE(program.output().find("El servidor se ha detenido de forma inesperada por la señal 9 "
                                  "(SIGKILL"),
            std::string::npos)
      << program.output();
  EXPECT_NE(program.output().find("se inicia de nuevo"), std::string::npos);

  BrowserClient after(port);
  after.set_cookie(browser.cookie());  // signed by the killed process's key: a new session
  auto page = after.get();
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("data-setup-done=\"false\""), std::string::npos);
  auto post = after.post_form({inventory_upload(a.inventory)}, kModule1Submit);
  EXPECT_EQ(message_after(after, post), kSetupNeeded);
  EXPECT_TRUE(program.running());
}

TEST_F(WatcherRestart, QuickDeathsInARowEndTheProgramWithTheLastStatus) {
  for (int start = 1; start <= shell::kMaxQuickDeaths; ++start) {
    ASSERT_TRUE(program.wait_for(address(), static_cast<std::size_t>(start))) << program.output();
    kill_serving_process();
  }
  EXPECT_EQ(program.wait_exit(), 128 + SIGKILL);
  const std::string output = program.output();
  EXPECT_EQ(shell::testing::count_of(output, address()),
            static_cast<std::size_t>(shell::kMaxQuickDeaths));
  EXPECT_NE(output.find(std::to_string(shell::kMaxQuickDeaths) + " veces seguidas"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("No se vuelve a iniciar y el programa termina."), std::string::npos);
}

}  // namespace
}  // namespace brae::robustness
