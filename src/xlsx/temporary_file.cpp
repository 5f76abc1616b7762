// Temporary files made with mkstemps and removed on every path out.
#include "xlsx/temporary_file.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "table/error.hpp"

namespace brae::xlsx {

namespace {
constexpr mode_t kDeliveredFileMode = 0644;
}

TemporaryFile::TemporaryFile(const std::filesystem::path& dir, const std::string& prefix,
                             const std::string& suffix) {
  const std::string pattern = (dir / (prefix + "XXXXXX" + suffix)).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    throw Error("No se pudo crear un archivo temporal en \"" + dir.string() +
                "\": " + std::strerror(errno) + ".");
  }
  ::close(fd);
  path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
  if (!kept_) ::unlink(path_.c_str());
}

void TemporaryFile::move_to(const std::filesystem::path& target) {
  ::chmod(path_.c_str(), kDeliveredFileMode);
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    throw Error("No se pudo guardar el archivo \"" + target.string() +
                "\": " + std::strerror(errno) + ".");
  }
  kept_ = true;
}

}  // namespace brae::xlsx
