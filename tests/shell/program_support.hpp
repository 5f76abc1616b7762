// The program as the user starts it, for the tests that run the executable:
// the watcher started on a copy of the executable in a folder of the test's own
// (so that touching the copy, a "rebuild", restarts only that copy), its
// console kept in a file, and the serving process it started.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell_test_support.hpp"

extern char** environ;

namespace brae::shell::testing {

//! A port of 127.0.0.1 held for one test while the program it starts serves
//! on it: a socket bound with SO_REUSEADDR and never listening. The system
//! gives the port to no other socket that asks for a free one (other tests
//! running at the same time), while the program, which binds with
//! SO_REUSEADDR too, can still listen on it.
class ReservedPort {
 public:
  ReservedPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const int yes = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no free port on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  ~ReservedPort() { close(socket_); }
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

//! The executable under test, copied into `folder`.
inline fs::path program_copy(const fs::path& folder) {
  const fs::path executable = folder / "valorador";
  fs::copy_file(BRAE_BINARY, executable);
  return executable;
}

//! The watcher, started with --no-browser on `port` in `folder`; ended with
//! SIGTERM, as the user ends it, unless it has ended by itself.
class Program {
 public:
  Program(const fs::path& executable, const fs::path& folder, int port,
          std::vector<std::string> environment_changes = {})
      : log_(folder / "consola.txt") {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      if (text.rfind("SECRET_KEY=", 0) == 0 || text.rfind("VALORADOR_SERVING=", 0) == 0) continue;
      environment.push_back(text);
    }
    environment.insert(environment.end(), environment_changes.begin(), environment_changes.end());
    std::vector<char*> envp;
    for (std::string& variable : environment)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {executable.string(), "--no-browser", "--port",
                                          std::to_string(port)};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The program runs in the test's folder (its working directory).
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
  }
  // Ended as the user ends it, so that the watcher ends its serving process too.
  ~Program() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGTERM);
    if (wait_exit(std::chrono::seconds(15)) == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string output() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  //! Waits until the output holds `text` `times` times.
  bool wait_for(const std::string& text, std::size_t times = 1,
                std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (count_of(output(), text) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  //! Waits for the program to end; its exit status, or -1 if it went on.
  int wait_exit(std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  //! True while the watcher has not ended.
  bool running() {
    int status = 0;
    if (ended_ || waitpid(pid_, &status, WNOHANG) != pid_) return !ended_;
    ended_ = true;
    return false;
  }

  pid_t pid() const { return pid_; }

 private:
  fs::path log_;
  pid_t pid_ = 0;
  bool ended_ = false;
};

//! The serving process a watcher has started, or 0 while it has none.
inline pid_t serving_process_of(pid_t watcher) {
  const std::string id = std::to_string(watcher);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

}  // namespace brae::shell::testing
