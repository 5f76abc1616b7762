// The scratch directory "valorador_cache" in the program's data folder: made
// private (0700) on first use. An existing entry of that name must be a real
// directory of this user, never a link another user planted.
#include "xlsx/scratch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "table/error.hpp"
#include "table/system_reason.hpp"

namespace brae {

namespace {
constexpr mode_t kPrivateDirectory = 0700;
}

std::filesystem::path scratch_directory(const std::filesystem::path& data_folder) {
  const std::filesystem::path dir = data_folder / kCacheDirName;
  if (::mkdir(dir.c_str(), kPrivateDirectory) == 0) return dir;
  const int error = errno;
  if (error != EEXIST) {
    throw Error("No se pudo crear la carpeta temporal \"" + dir.string() +
                "\": " + system_reason(error) + ".");
  }
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    throw Error("La carpeta temporal \"" + dir.string() +
                "\" no es una carpeta propia de este usuario; bórrela e inténtelo de nuevo.");
  }
  if ((info.st_mode & 077) != 0 && ::chmod(dir.c_str(), kPrivateDirectory) != 0) {
    throw Error("No se pudo hacer privada la carpeta temporal \"" + dir.string() + "\".");
  }
  return dir;
}

}  // namespace brae
