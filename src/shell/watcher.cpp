// The watcher's loop: one snapshot of the watched files (modification time,
// size, inode) per second; a change restarts the serving process once the
// files have stayed the same for one more second, so a rebuild that is still
// writing the executable is not started half-written. Between scans it looks
// at the serving process every tenth of a second: whether it has begun to
// serve, and whether it has ended.
#include "shell/watcher.hpp"

#include <fcntl.h>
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
#include "table/system_reason.hpp"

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

std::vector<std::string> serving_environment(int ready_descriptor) {
  std::vector<std::string> variables;
  const std::string marker = std::string(kServingMarkerVariable) + "=";
  const std::string ready = std::string(kServingReadyVariable) + "=";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::strncmp(*variable, marker.c_str(), marker.size()) != 0 &&
        std::strncmp(*variable, ready.c_str(), ready.size()) != 0) {
      variables.emplace_back(*variable);
    }
  }
  variables.push_back(marker + "true");
  variables.push_back(ready + std::to_string(ready_descriptor));
  return variables;
}

//! One start of the serving process, and whether it has told us it serves.
struct ServingProcess {
  pid_t pid = 0;
  int ready_pipe = -1;  //!< read end; the process holds the write end
  bool served = false;
  std::chrono::steady_clock::time_point started;

  void check_served() {
    char byte = 0;
    if (!served && ready_pipe >= 0 && ::read(ready_pipe, &byte, 1) == 1) served = true;
  }
  void release() {
    if (ready_pipe >= 0) ::close(ready_pipe);
    ready_pipe = -1;
    pid = 0;
  }
};

//! Starts the serving process; its pid is 0 when it could not be started.
ServingProcess start_serving(const fs::path& executable, char** argv) {
  ServingProcess process;
  int ready[2] = {-1, -1};
  if (::pipe2(ready, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::cout << "No se pudo iniciar el servidor: " << system_reason(errno) << std::endl;
    return process;
  }
  // Only the serving process inherits the write end; the watcher starts no
  // other process.
  ::fcntl(ready[1], F_SETFD, 0);
  std::vector<std::string> environment = serving_environment(ready[1]);
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  const int error =
      posix_spawn(&process.pid, executable.c_str(), nullptr, nullptr, argv, envp.data());
  ::close(ready[1]);
  if (error != 0) {
    ::close(ready[0]);
    std::cout << "No se pudo iniciar el servidor (" << executable.string()
              << "): " << system_reason(error) << std::endl;
    process.pid = 0;
    return process;
  }
  process.ready_pipe = ready[0];
  process.started = std::chrono::steady_clock::now();
  return process;
}

int exit_status(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 1;
}

//! What a signal that ends a process usually means, for the user.
const char* signal_meaning(int signal) {
  switch (signal) {
    case SIGKILL:
      return "terminado a la fuerza, por otro programa o por el sistema al faltarle memoria";
    case SIGSEGV:
    case SIGBUS:
      return "acceso a memoria no válido";
    case SIGABRT:
      return "el programa se abortó";
    case SIGFPE:
      return "error aritmético";
    case SIGILL:
      return "instrucción no válida";
    default:
      return nullptr;
  }
}

//! Why a serving process ended, to follow "se ha detenido": its signal or its
//! exit status.
std::string death_reason(int wait_status) {
  if (!WIFSIGNALED(wait_status)) {
    return "con el código de salida " + std::to_string(exit_status(wait_status));
  }
  const int signal = WTERMSIG(wait_status);
  std::string details;
  if (const char* name = sigabbrev_np(signal)) details = std::string("SIG") + name;
  if (const char* meaning = signal_meaning(signal)) {
    details += (details.empty() ? "" : ": ") + std::string(meaning);
  }
  return "por la señal " + std::to_string(signal) + (details.empty() ? "" : " (" + details + ")");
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

void tell_watcher_serving() {
  const char* variable = std::getenv(kServingReadyVariable);
  if (variable == nullptr) return;
  const int descriptor = std::atoi(variable);
  ::unsetenv(kServingReadyVariable);
  if (descriptor <= STDERR_FILENO) return;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, "1", 1);
  ::close(descriptor);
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
  ServingProcess serving = start_serving(executable, argv);
  if (serving.pid == 0) return 1;
  int quick_deaths = 0;

  constexpr auto kTick = std::chrono::milliseconds(100);
  auto next_scan = std::chrono::steady_clock::now() + kWatchInterval;
  while (true) {
    std::this_thread::sleep_for(kTick);
    if (received_signal != 0) {
      const int signal = received_signal;
      if (serving.pid != 0) stop_serving(serving.pid, signal);
      return 128 + signal;
    }
    if (serving.pid != 0) {
      serving.check_served();
      int status = 0;
      if (waitpid(serving.pid, &status, WNOHANG) == serving.pid) {
        serving.check_served();
        const bool served = serving.served;
        const bool quick = std::chrono::steady_clock::now() - serving.started < kQuickDeathWindow;
        serving.release();
        if (!served || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
          return exit_status(status);
        }
        quick_deaths = quick ? quick_deaths + 1 : 0;
        if (quick_deaths >= kMaxQuickDeaths) {
          std::cout << "El servidor se ha detenido de forma inesperada " << quick_deaths
                    << " veces seguidas, cada una a menos de " << kQuickDeathWindow.count()
                    << " s de iniciarse; la última, " << death_reason(status)
                    << ". No se vuelve a iniciar y el programa termina." << std::endl;
          return exit_status(status);
        }
        std::cout << "El servidor se ha detenido de forma inesperada " << death_reason(status)
                  << "; se inicia de nuevo. Los insumos cargados se han perdido: vuelva a "
                     "cargarlos en la página."
                  << std::endl;
        serving = start_serving(executable, argv);
        if (serving.pid == 0) return 1;
        continue;
      }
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
    if (serving.pid != 0) stop_serving(serving.pid, SIGTERM);
    serving.release();
    quick_deaths = 0;
    serving = start_serving(executable, argv);
    // A failed start waits for the next change (a rebuild in progress).
  }
}

}  // namespace brae::shell
