// Temporary files made with mkstemps and removed on every path out.
#include "xlsx/temporary_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "table/error.hpp"
#include "table/system_reason.hpp"

namespace brae::xlsx {

namespace {

// Creates uniquely named files, and builds on them a write that replaces its target in one step.
// write_file_atomically makes the temporary beside the target, fills it, closes it and then calls
// move_to; kept_ turns true only after the rename, so an exception before that lets the destructor
// unlink the file.
constexpr mode_t kDeliveredFileMode = 0644;

[[noreturn]] void fail_to_write(const std::filesystem::path& target, int error) {
  throw Error("No se pudo escribir el archivo \"" + target.string() +
              "\": " + system_reason(error) + ".");
}

}  // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& dir, const std::string& prefix,
                             const std::string& suffix) {
  const std::string pattern = (dir / (prefix + "XXXXXX" + suffix)).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps writes the chosen characters over the six X in place, hence the writable,
  // null-terminated copy; the suffix length tells it where they end.
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    throw Error("No se pudo crear un archivo temporal en \"" + dir.string() +
                "\": " + system_reason(errno) + ".");
  }
  ::close(fd);
  path_ = name.data();
}

TemporaryFile TemporaryFile::beside(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  // A bare file name has an empty parent path.
  if (folder.empty()) folder = ".";
  return TemporaryFile(folder, "." + target.filename().string() + ".", ".part");
}

TemporaryFile::~TemporaryFile() {
  if (!kept_) ::unlink(path_.c_str());
}

void TemporaryFile::move_to(const std::filesystem::path& target) {
  ::chmod(path_.c_str(), kDeliveredFileMode);
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    throw Error("No se pudo guardar el archivo \"" + target.string() +
                "\": " + system_reason(errno) + ".");
  }
  kept_ = true;
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  TemporaryFile temporary = TemporaryFile::beside(target);
  const int fd = ::open(temporary.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) fail_to_write(target, errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A signal came before any byte was written: the same bytes are tried again.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // Saved first, as close may change errno.
      const int error = errno;
      ::close(fd);
      fail_to_write(target, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // close can still report a failed write, so it is checked before the rename replaces the target.
  if (::close(fd) != 0) fail_to_write(target, errno);
  temporary.move_to(target);
}

}  // namespace brae::xlsx
