// The program as the user starts it: the watcher and its serving process. Each
// test runs its own copy of the executable, so that touching it (a "rebuild")
// restarts only that copy; the copy finds the app/ folder of the source tree.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "program_support.hpp"

namespace brae::shell::testing {
namespace {

using namespace std::chrono_literals;

// Runs a copy of the executable as a child process and observes it through its output, its exit
// status and HTTP requests to its port. SetUp() puts the copy in the test's own folder, and most
// tests wait for the address in the output before they connect. The tests then send a signal,
// touch the copy, occupy the port or take catalogue files away. The port is read from the
// reservation, so that member must stay declared before it.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override { executable = program_copy(folder.path()); }

  std::string address() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  //! The module-2 post of a page: before any setup it is answered 302.
  static std::string post_body(const std::string& token) {
    // The file content "x" is no workbook and need not be: the tests look at the status alone, 302
    // when the token is accepted and 400 when it is refused.
    return multipart_body({{"csrf_token", std::nullopt, token},
                           {"brae_rev_file", "OR_inventario.xlsx", "x"},
                           {"submit", std::nullopt, "Generar resumen"}});
  }

  TempFolder folder;
  fs::path executable;
  ReservedPort reserved;
  const int port = reserved.port();
};

TEST_F(Startup, ServesPrintsItsAddressAndEndsBothProcessesOnSigterm) {
  Program program(executable, folder.path(), port);
  ASSERT_TRUE(program.wait_for(address())) << program.output();
  BrowserClient browser(port);
  auto page = browser.get();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_FALSE(fs::exists(folder.path() / "uploads")) << "nothing is written at start";

  // The signal goes to the watcher alone; the serving process has to be ended by it, and the pause
  // below leaves time for that.
  kill(program.pid(), SIGTERM);
  EXPECT_NE(program.wait_exit(), -1);
  std::this_thread::sleep_for(200ms);
  httplib::Client after("127.0.0.1", port);
  after.set_connection_timeout(1, 0);
  EXPECT_FALSE(after.Get("/")) << "the serving process has ended too";
}

TEST_F(Startup, TheServerEndsWhenItsWatcherIsKilled) {
  Program program(executable, folder.path(), port);
  ASSERT_TRUE(program.wait_for(address())) << program.output();
  // SIGKILL cannot be caught, so the watcher has no chance to stop its child: the serving process
  // must end by itself.
  kill(program.pid(), SIGKILL);
  EXPECT_NE(program.wait_exit(), -1);
  bool ended = false;
  // Polls for some ten seconds, with a new client each time so that no open connection is reused,
  // and stops at the first request that fails.
  for (int i = 0; i < 100 && !ended; ++i) {
    std::this_thread::sleep_for(100ms);
    httplib::Client after("127.0.0.1", port);
    after.set_connection_timeout(1, 0);
    ended = !after.Get("/");
  }
  EXPECT_TRUE(ended) << "no serving process is left behind";
}

TEST_F(Startup, ARebuiltExecutableRestartsTheServerAndAFixedKeyKeepsPagesValid) {
  Program program(executable, folder.path(), port, {"SECRET_KEY=clave fija de la prueba"});
  ASSERT_TRUE(program.wait_for(address())) << program.output();
  BrowserClient browser(port);
  const std::string token = browser.fresh_token();

  const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  // Puts the new modification time in a later second than the start, so that a comparison in whole
  // seconds sees it too. UTIME_NOW is resolved when utimensat() runs, not where the array is
  // filled.
  std::this_thread::sleep_for(1100ms);
  ASSERT_EQ(utimensat(AT_FDCWD, executable.c_str(), now, 0), 0);
  ASSERT_TRUE(program.wait_for(address(), 2)) << program.output();

  // Only the cookie passes to the new client. Cookie and token were both signed by the earlier
  // process, so the post succeeds only if the new one derives the same keys from SECRET_KEY.
  BrowserClient same_browser(port);
  same_browser.set_cookie(browser.cookie());
  auto result = same_browser.post(post_body(token));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 302) << "a page of the earlier process still posts";
  kill(program.pid(), SIGINT);
  EXPECT_NE(program.wait_exit(), -1);
}

TEST_F(Startup, WithoutAFixedKeyAPageOfTheEarlierProcessGets400) {
  Program program(executable, folder.path(), port);
  ASSERT_TRUE(program.wait_for(address())) << program.output();
  BrowserClient browser(port);
  const std::string token = browser.fresh_token();
  std::this_thread::sleep_for(1100ms);
  const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  ASSERT_EQ(utimensat(AT_FDCWD, executable.c_str(), now, 0), 0);
  ASSERT_TRUE(program.wait_for(address(), 2)) << program.output();

  auto stale = browser.post(post_body(token));
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 400);
  // The argument is evaluated first: fresh_token() loads the page and stores its new cookie before
  // post() builds the headers, so token and cookie match.
  auto reloaded = browser.post(post_body(browser.fresh_token()));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->status, 302);
}

TEST_F(Startup, APortAlreadyTakenEndsTheProgramWithItsReason) {
  // Another program listening on the port (beside the test's reservation).
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  // Must be set before bind() to have an effect on it.
  setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address_in{};
  address_in.sin_family = AF_INET;
  address_in.sin_port = htons(static_cast<std::uint16_t>(port));
  address_in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address_in), sizeof(address_in)), 0);
  ASSERT_EQ(listen(taken, 1), 0);

  Program program(executable, folder.path(), port);
  const int status = program.wait_exit();
  // The socket stays open until the program has exited; closed earlier, it could free the port and
  // let the start succeed.
  close(taken);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_NE(program.output().find("No se puede servir en " + address()), std::string::npos)
      << program.output();
}

TEST_F(Startup, AMissingCatalogueFileEndsTheStartWithTheError) {
  // A deployment folder beside the copy, with its templates but no catalogues.
  const fs::path app = folder.path() / "app";
  // Also creates app itself, which the copy of the templates below needs as its parent. aux_files
  // stays empty.
  fs::create_directories(app / "aux_files");
  fs::copy(fs::path(BRAE_SOURCE_DIR) / "app" / "templates", app / "templates");
  Program program(executable, folder.path(), port);
  const int status = program.wait_exit();
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_NE(program.output().find("UC_Capitulo14.csv"), std::string::npos) << program.output();
  // The address must not be printed, since the start fails before there is anything to connect to.
  EXPECT_EQ(program.output().find(address()), std::string::npos);
}

}  // namespace
}  // namespace brae::shell::testing
