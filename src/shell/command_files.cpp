// Checks of the files named on a command line (see command_files.hpp). The
// checks look at the entry itself (lstat) for the output, since the write
// renames a new file onto that entry, and at what a link points to for the
// inputs, since they are only read.
#include "shell/command_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "table/error.hpp"
#include "table/system_reason.hpp"

namespace brae::shell {
namespace fs = std::filesystem;
namespace {

// Gives the option followed by the quoted path, as in --salida "out.xlsx", for use inside the
// error messages.
std::string named(const NamedFile& file) {
  return file.option + " \"" + file.path.string() + "\"";
}

// What an entry that is not a regular file is, as a noun with its article.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "una carpeta";
  if (S_ISLNK(mode)) return "un enlace simbólico";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "un dispositivo";
  if (S_ISFIFO(mode)) return "una tubería con nombre";
  if (S_ISSOCK(mode)) return "un socket";
  return "un archivo especial";
}

// An inode number is unique only within its device, so both must match; two hard links to one file
// compare equal.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Tests the folder rather than the file, because the output may not exist yet.
void check_output_folder(const NamedFile& output) {
  fs::path folder = output.path.parent_path();
  // A bare name such as out.xlsx has no parent path and belongs to the working directory.
  if (folder.empty()) folder = ".";
  const std::string refused =
      "No se puede escribir en " + named(output) + " (carpeta \"" + folder.string() + "\"): ";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) throw Error(refused + system_reason(errno) + ".");
  if (!S_ISDIR(info.st_mode)) throw Error(refused + "no es una carpeta.");
  // Creating an entry in a folder takes both write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw Error(refused + system_reason(errno) + ".");
  }
}

}  // namespace

void check_inputs(const std::vector<NamedFile>& inputs) {
  for (const NamedFile& input : inputs) {
    struct stat info {};
    if (::stat(input.path.c_str(), &info) != 0) {
      throw Error("No se puede leer " + named(input) + ": " + system_reason(errno) + ".");
    }
    // Since stat has followed the links, a link to a regular file passes and a link to a folder is
    // reported as a folder.
    if (!S_ISREG(info.st_mode)) {
      throw Error("No se puede leer " + named(input) + ": es " + kind_of(info.st_mode) +
                  ", no un libro.");
    }
    if (::access(input.path.c_str(), R_OK) != 0) {
      throw Error("No se puede leer " + named(input) + ": " + system_reason(errno) + ".");
    }
  }
}

void check_output(const NamedFile& output, const std::vector<NamedFile>& inputs) {
  struct stat entry {};
  // Only an existing entry needs the type and identity checks; lstat keeps a symbolic link from
  // passing as its target.
  if (::lstat(output.path.c_str(), &entry) == 0) {
    if (!S_ISREG(entry.st_mode)) {
      throw Error("No se escribe en " + named(output) + ": es " + kind_of(entry.st_mode) +
                  ". El resultado solo se escribe en un archivo normal o en una ruta nueva.");
    }
    for (const NamedFile& input : inputs) {
      struct stat read {};
      // An input that stat cannot reach is passed over here; check_inputs is what refuses it.
      if (::stat(input.path.c_str(), &read) == 0 && same_file(entry, read)) {
        throw Error("No se escribe en " + named(output) + ": es el mismo archivo que " +
                    named(input) + ", que se perdería. Indique otra ruta de salida.");
      }
    }
  } else if (errno != ENOENT) {
    // ENOENT is the normal case of a new path. It also arises when the folder is missing, which
    // check_output_folder then reports.
    throw Error("No se puede escribir en " + named(output) + ": " + system_reason(errno) + ".");
  }
  check_output_folder(output);
}

void check_distinct_outputs(const NamedFile& first, const NamedFile& second) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(first.path), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(second.path), ec);
  struct stat a_info {
  }, b_info{};
  const bool one_file =
      a == b || (::stat(first.path.c_str(), &a_info) == 0 &&
                 ::stat(second.path.c_str(), &b_info) == 0 && same_file(a_info, b_info));
  if (one_file) {
    throw Error("No se escribe en " + named(second) + ": es el mismo archivo que " + named(first) +
                ", y uno sustituiría al otro. Indique otra ruta.");
  }
}

std::string read_whole_file(const NamedFile& file) {
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Error("No se puede leer " + named(file) + ": " + system_reason(errno) + ".");
  std::string bytes;
  struct stat info {};
  // The size is only a hint for reserving memory. The loop reads until end of file, so a size of
  // zero or a file that has grown does not cut the content.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    // A read interrupted by a signal before it delivered bytes is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw Error("No se puede leer " + named(file) + ": " + system_reason(error) + ".");
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace brae::shell
