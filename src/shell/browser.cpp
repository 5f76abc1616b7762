// The browser opener, started with posix_spawnp (safe in a process with
// threads) with its output sent to /dev/null and its exit awaited, so no zombie
// is left behind.
#include "shell/browser.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "shell/config.hpp"

extern char** environ;

namespace brae::shell {
namespace {

#ifdef __APPLE__
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

}  // namespace

std::string page_address(int port) {
  return std::string("http://") + kServeHost + ":" + std::to_string(port) + "/";
}

void open_browser(const std::string& address) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string opener = kOpener;
  std::string target = address;
  std::vector<char*> argv = {opener.data(), target.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, kOpener, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace brae::shell
