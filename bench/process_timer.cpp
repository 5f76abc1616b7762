// Times one command as the process it is, without the harness around it.
//
//   process_timer -o FILE COMMAND [ARG...]
//
// Runs COMMAND (looked up in PATH) with this process's standard streams and
// writes to FILE, once it has been reaped:
//   seconds=   wall time on the monotonic clock, from just before the exec to
//              the reaping
//   peak_kib=  the peak resident memory of the child (ru_maxrss of wait4);
//              like /usr/bin/time's %M it includes the few pages the forked
//              child held before the exec
//   status=    its exit status, or 128 + the signal that ended it
// and exits with that status itself, so that a failed command fails the caller.
// A command that cannot be started gives status 127, as in the shell.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kCannotRun = 127;

// Nanoseconds on the monotonic clock: a plain number, so that the child can
// send its reading through the pipe as it is.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double seconds_between(std::int64_t from, std::int64_t to) {
  return static_cast<double>(to - from) / 1e9;
}

// Reads exactly `size` bytes unless the other end closes first; returns the count read.
std::size_t read_fully(int fd, void* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, static_cast<char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// In the forked child: sends the start time, then execs. The pipe closes on a
// successful exec; on failure the exec's errno follows the start time.
[[noreturn]] void run_child(int report, char** command) {
  const std::int64_t start = now();
  if (write(report, &start, sizeof start) != sizeof start) _exit(kCannotRun);
  execvp(command[0], command);
  const int error = errno;
  if (write(report, &error, sizeof error) != sizeof error) _exit(kCannotRun);
  _exit(kCannotRun);
}

int usage() {
  std::fputs("usage: process_timer -o FILE COMMAND [ARG...]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[1], "-o") != 0) return usage();
  const char* figures_path = argv[2];
  char** command = argv + 3;
  FILE* figures = std::fopen(figures_path, "we");  // "e": not left open in the command
  if (figures == nullptr) {
    std::fprintf(stderr, "process_timer: cannot write %s: %s\n", figures_path,
                 std::strerror(errno));
    return 2;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    std::perror("process_timer: pipe");
    return 2;
  }
  std::fflush(nullptr);  // nothing buffered is written twice by the child
  const pid_t child = fork();
  if (child < 0) {
    std::perror("process_timer: fork");
    return 2;
  }
  if (child == 0) {
    close(report[0]);
    run_child(report[1], command);
  }
  close(report[1]);
  std::int64_t start = 0;
  const bool started = read_fully(report[0], &start, sizeof start) == sizeof start;
  int exec_error = 0;
  const bool exec_failed = read_fully(report[0], &exec_error, sizeof exec_error) != 0;
  close(report[0]);

  int wait_status = 0;
  rusage usage{};
  pid_t reaped;
  do {
    reaped = wait4(child, &wait_status, 0, &usage);
  } while (reaped < 0 && errno == EINTR);
  const std::int64_t end = now();
  if (reaped < 0) {
    std::perror("process_timer: wait4");
    return 2;
  }
  if (exec_failed) {
    std::fprintf(stderr, "process_timer: cannot run %s: %s\n", command[0],
                 std::strerror(exec_error));
  }
  const int status = WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
                     : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                                : kCannotRun;
  // The start is the child's own clock reading; without it (the child died
  // before sending it) there is no time to give.
  if (started) std::fprintf(figures, "seconds=%.6f\n", seconds_between(start, end));
  std::fprintf(figures, "peak_kib=%ld\nstatus=%d\n", usage.ru_maxrss, status);
  if (std::fclose(figures) != 0) {
    std::fprintf(stderr, "process_timer: cannot write %s\n", figures_path);
    return 2;
  }
  return status;
}
