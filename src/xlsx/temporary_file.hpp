// A uniquely named file made with mkstemp (mode 0600) and removed when the
// object goes, unless it was kept (renamed into place).
#pragma once

#include <filesystem>
#include <string>

namespace brae::xlsx {

class TemporaryFile {
 public:
  //! A new empty file in `dir` whose name starts with `prefix` and ends with `suffix`.
  TemporaryFile(const std::filesystem::path& dir, const std::string& prefix,
                const std::string& suffix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  const std::filesystem::path& path() const noexcept { return path_; }
  //! Renames the file onto `target` (same file system); it is then no longer removed.
  void move_to(const std::filesystem::path& target);

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace brae::xlsx
