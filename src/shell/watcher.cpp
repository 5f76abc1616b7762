// The watcher's loop: one snapshot of the watched files (modification time,
// size, inode) per second; a change restarts the serving process once the
// files have stayed the same for one more second, so a rebuild that is still
// writing the executable is not started half-written.
#include "shell/watcher.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "shell/app_paths.hpp"

extern char** environ;

namespace brae::shell {
namespace fs = std::filesystem;
namespace {

volatile sig_atomic_t received_signal = 0;

void remember_signal(int signal) {
  received_signal = signal;
}

using FileStamp = std::tuple<std::int64_t, std::int64_t, std::uint64_t>;  // mtime ns, size, inode
using Snapshot = std::map<std::string, FileStamp>;

void stamp(const fs::path& path, Snapshot& snapshot) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    snapshot[path.string()] = {-1, -1, 0};  // a missing file is a state too
    return;
  }
  const std::int64_t mtime =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  snapshot[path.string()] = {mtime, static_cast<std::int64_t>(info.st_size),
                             static_cast<std::uint64_t>(info.st_ino)};
}

Snapshot take_snapshot(const fs::path& executable, const std::vector<fs::path>& folders) {
  Snapshot snapshot;
  stamp(executable, snapshot);
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code type_error;
      if (it->is_regular_file(type_error)) stamp(it->path(), snapshot);
    }
  }
  return snapshot;
}

std::string first_difference(const Snapshot& before, const Snapshot& after) {
  for (const auto& [path, stamp_after] : after) {
    const auto found = before.find(path);
    if (found == before.end() || found->second != stamp_after) return path;
  }
  for (const auto& entry : before) {
    if (after.count(entry.first) == 0) return entry.first;
  }
  return {};
}

std::vector<std::string> serving_environment() {
  std::vector<std::string> variables;
  const std::string marker = std::string(kServingMarkerVariable) + "=";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, marker.c_str(), marker.size()) != 0)
      variables.emplace_back(*variable);
  }
  variables.push_back(marker + "true");
  return variables;
}

//! Starts the serving process; 0 when it could not be started.
pid_t start_serving(const fs::path& executable, char** argv) {
  std::vector<std::string> environment = serving_environment();
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, envp.data());
  if (error != 0) {
    std::cout << "No se pudo iniciar el servidor (" << executable.string()
              << "): " << std::strerror(error) << std::endl;
    return 0;
  }
  return pid;
}

int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

//! Stops the serving process: SIGTERM, then SIGKILL after the grace period.
void stop_serving(pid_t pid, int signal) {
  kill(pid, signal);
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

bool is_serving_process() {
  const char* marker = std::getenv(kServingMarkerVariable);
  return marker != nullptr && std::string(marker) == "true";
}

int run_watcher(char** argv) {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cout << "No se puede localizar el ejecutable del programa: " << ec.message() << std::endl;
    return 1;
  }
  std::vector<fs::path> folders;
  try {
    const fs::path app = app_folder();
    folders = {app / "templates", app / "static"};
  } catch (const std::exception&) {
    // The serving process reports a missing app/ folder itself.
  }

  struct sigaction action {};
  action.sa_handler = remember_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  Snapshot snapshot = take_snapshot(executable, folders);
  pid_t serving = start_serving(executable, argv);
  if (serving == 0) return 1;

  constexpr auto kTick = std::chrono::milliseconds(100);
  auto next_scan = std::chrono::steady_clock::now() + kWatchInterval;
  while (true) {
    std::this_thread::sleep_for(kTick);
    if (received_signal != 0) {
      const int signal = received_signal;
      if (serving != 0) stop_serving(serving, signal);
      return 128 + signal;
    }
    if (serving != 0) {
      int status = 0;
      if (waitpid(serving, &status, WNOHANG) == serving) return exit_status(status);
    }
    if (std::chrono::steady_clock::now() < next_scan) continue;
    next_scan = std::chrono::steady_clock::now() + kWatchInterval;

    Snapshot now = take_snapshot(executable, folders);
    if (now == snapshot) continue;
    // Wait until the files stay the same for one interval (a rebuild may still
    // be writing the executable).
    Snapshot settled = now;
    do {
      now = settled;
      std::this_thread::sleep_for(kWatchInterval);
      if (received_signal != 0) break;
      settled = take_snapshot(executable, folders);
    } while (settled != now);
    if (received_signal != 0) continue;
    std::cout << "Cambio detectado en " << first_difference(snapshot, settled)
              << "; se reinicia el servidor." << std::endl;
    snapshot = settled;
    if (serving != 0) stop_serving(serving, SIGTERM);
    serving = start_serving(executable, argv);
    // A failed start waits for the next change (a rebuild in progress).
  }
}

}  // namespace brae::shell
