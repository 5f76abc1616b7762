// Emptying the upload folder and removing scratch directories. The walk keeps an
// explicit list of folders to visit, so a deep tree cannot exhaust the stack.
#include "shell/housekeeping.hpp"

#include <system_error>
#include <vector>

#include "table/error.hpp"
#include "table/system_reason.hpp"
#include "xlsx/scratch.hpp"

namespace brae::shell {
namespace fs = std::filesystem;

void clear_upload_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) {
    throw Error("No se puede leer la carpeta de cargas " + folder.string() + ": " +
                system_reason(ec));
  }
  for (const fs::directory_entry& entry : entries) {
    std::error_code status_error;
    // status() follows links, so a link to a file passes this test, and the removal below then
    // deletes the link, not its target. An entry whose status cannot be read is not a regular file
    // here and is skipped.
    if (!fs::is_regular_file(entry.status(status_error))) continue;
    std::error_code remove_error;
    // remove() also returns false, without an error, when the file is already gone; that is not
    // treated as a failure.
    if (!fs::remove(entry.path(), remove_error) && remove_error) {
      throw Error("No se pudo borrar el archivo " + entry.path().string() +
                  " de la carpeta de cargas: " + system_reason(remove_error));
    }
  }
}

void delete_cache_dirs(const fs::path& base_path, std::ostream& out) {
  std::vector<fs::path> to_visit{base_path};
  while (!to_visit.empty()) {
    const fs::path folder = std::move(to_visit.back());
    to_visit.pop_back();
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec) continue;
    // Collected apart so that they can be pushed in reverse: for a and b, b is pushed first, then
    // a, and a is taken next with its whole subtree before b.
    std::vector<fs::path> sub_folders;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code type_error;
      // is_directory() follows links, so the link test is what keeps the walk inside the tree and
      // out of cycles.
      if (!it->is_directory(type_error) || it->is_symlink(type_error)) continue;
      if (it->path().filename() == kCacheDirName) {
        std::error_code remove_error;
        fs::remove_all(it->path(), remove_error);
        if (remove_error) {
          out << "Error al borrar " << it->path().string() << ": " << system_reason(remove_error)
              << std::endl;
        }
        // The directory never reaches the list of folders to visit, even when its removal failed.
        continue;
      }
      sub_folders.push_back(it->path());
    }
    // Visit in listing order: the last pushed is taken first.
    to_visit.insert(to_visit.end(), sub_folders.rbegin(), sub_folders.rend());
  }
}

void remove_scratch_folder_if_empty(const fs::path& data_folder) {
  std::error_code ignored;
  // remove() refuses a directory that still holds something, so it serves as the emptiness test
  // too, with no gap between checking and deleting.
  fs::remove(data_folder / kCacheDirName, ignored);
}

}  // namespace brae::shell
