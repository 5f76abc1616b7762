// A uniquely named file made with mkstemp (mode 0600) and removed when the
// object goes, unless it was kept (renamed into place); and the whole-file
// write built on it, which never leaves a partial file at the target.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace brae::xlsx {

class TemporaryFile {
 public:
  //! A new empty file in `dir` whose name starts with `prefix` and ends with `suffix`.
  TemporaryFile(const std::filesystem::path& dir, const std::string& prefix,
                const std::string& suffix);
  //! A new empty file beside `target`, hidden and named after it, so that a
  //! rename puts it in place on the same file system.
  static TemporaryFile beside(const std::filesystem::path& target);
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

//! Writes `bytes` to a temporary file beside `target` and renames it onto
//! `target` once complete: on failure the target is as it was and no partial
//! file is left. An Error says why, in Spanish.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace brae::xlsx
