// The mapping, and the bus-error handler that stands for a file cut short.
#include "shell/mapped_input.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/command_line.hpp"

namespace brae::shell {
namespace {

// The message of the mapping in use, written whole by the handler (which may
// only make system calls). A run maps one input at a time.
const std::string* cut_short_message = nullptr;
struct sigaction handler_before {};

void on_bus_error(int) {
  if (cut_short_message != nullptr) {
    const ssize_t written =
        ::write(STDERR_FILENO, cut_short_message->data(), cut_short_message->size());
    static_cast<void>(written);
  }
  ::_exit(kFailureStatus);
}

std::string& message_of_mapping() {
  static std::string message;
  return message;
}

}  // namespace

MappedInput::MappedInput(const NamedFile& file, std::string_view failure_prefix) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  void* mapped = MAP_FAILED;
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  if (fd >= 0) ::close(fd);
  if (mapped == MAP_FAILED) {
    // Said as a read says it, or read as before (an empty file has no pages).
    read_ = read_whole_file(file);
    data_ = read_.data();
    size_ = read_.size();
    return;
  }
  data_ = static_cast<const char*>(mapped);
  size_ = static_cast<std::size_t>(info.st_size);
  mapped_ = true;
  message_of_mapping() = std::string(failure_prefix) + "No se puede leer " + file.option + " \"" +
                         file.path.string() +
                         "\": otro programa lo ha acortado o sustituido mientras se leía.\n";
  cut_short_message = &message_of_mapping();
  struct sigaction action {};
  action.sa_handler = on_bus_error;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &handler_before);
}

MappedInput::~MappedInput() {
  if (!mapped_) return;
  ::munmap(const_cast<char*>(data_), size_);
  ::sigaction(SIGBUS, &handler_before, nullptr);
  cut_short_message = nullptr;
}

}  // namespace brae::shell
