// Emptying the upload folder and removing scratch folders.
#include "shell/housekeeping.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shell_test_support.hpp"
#include "table/error.hpp"
#include "xlsx/scratch.hpp"

namespace brae::shell {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Builds small trees of files, folders and links under temporary folders, runs clear_upload_folder
// or delete_cache_dirs on them, and compares what is left on disk and what was printed. This
// helper makes the parent folders first, so one path is enough to describe a branch. Files planted
// outside the cleaned folder and linked from inside it show whether a clean-up followed a link.
// The last test needs a file that even the superuser cannot delete, which Unremovable provides for
// as long as it lives.
void write(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "datos";
}

TEST(ClearUploadFolder, DeletesTheFilesAndKeepsTheFolders) {
  TempFolder temp;
  const fs::path uploads = temp.path() / "uploads";
  write(uploads / "BRA0_a.xlsx");
  write(uploads / "LISTAS_b.xlsx");
  write(uploads / "sub" / "queda.xlsx");
  write(temp.path() / "fuera.xlsx");
  fs::create_symlink(temp.path() / "fuera.xlsx", uploads / "enlace.xlsx");
  // A link to a folder is treated like a folder and stays, whereas the link to a file above is
  // deleted as a file.
  fs::create_directory_symlink(uploads / "sub", uploads / "enlace_sub");

  clear_upload_folder(uploads);

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(uploads)) {
    left.push_back(entry.path().filename().string());
  }
  // A directory_iterator gives entries in no fixed order, so they are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"enlace_sub", "sub"}));
  EXPECT_TRUE(fs::exists(uploads / "sub" / "queda.xlsx"));
  EXPECT_TRUE(fs::exists(temp.path() / "fuera.xlsx")) << "a link's target is not deleted";
}

TEST(ClearUploadFolder, AMissingFolderIsAnError) {
  TempFolder temp;
  EXPECT_THROW(clear_upload_folder(temp.path() / "no_existe"), Error);
}

TEST(DeleteCacheDirs, RemovesEveryScratchFolderOfTheTreeAndFollowsNoLink) {
  TempFolder temp;
  const fs::path base = temp.path() / "trabajo";
  write(base / kCacheDirName / "a.tmp");
  write(base / "x" / "y" / kCacheDirName / "b.tmp");
  // A scratch folder inside another goes when the outer one is removed; the walk must not then
  // complain that it is missing.
  write(base / "x" / "y" / kCacheDirName / kCacheDirName / "c.tmp");
  write(base / "x" / "otra_carpeta" / "queda.txt");
  write(temp.path() / "fuera" / kCacheDirName / "d.tmp");
  fs::create_directory_symlink(temp.path() / "fuera", base / "enlace");

  std::ostringstream out;
  delete_cache_dirs(base, out);

  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(fs::exists(base / kCacheDirName));
  EXPECT_FALSE(fs::exists(base / "x" / "y" / kCacheDirName));
  EXPECT_TRUE(fs::exists(base / "x" / "y"));
  EXPECT_TRUE(fs::exists(base / "x" / "otra_carpeta" / "queda.txt"));
  EXPECT_TRUE(fs::exists(temp.path() / "fuera" / kCacheDirName / "d.tmp"));
}

//! Makes a file that cannot be removed: a read-only folder for a user, the
//! immutable flag for the superuser (whom permissions do not stop). Undone by
//! the destructor.
class Unremovable {
 public:
  explicit Unremovable(const fs::path& file) : file_(file) {
    if (geteuid() != 0) {
      // Deleting an entry needs write permission on its folder; read and execute stay so that the
      // walk can still enter and list it.
      fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
      made_ = true;
      return;
    }
    made_ = set_immutable(true);
  }
  ~Unremovable() {
    // The same user test as in the constructor picks what to undo, so that the tree can be deleted
    // afterwards.
    if (geteuid() != 0) {
      fs::permissions(file_.parent_path(), fs::perms::owner_all);
    } else if (made_) {
      set_immutable(false);
    }
  }
  bool made() const { return made_; }

 private:
  // Reads the flags, changes the immutable bit and writes them back, so the file's other flags
  // survive. If the read fails, nothing is written.
  bool set_immutable(bool on) {
    const int fd = open(file_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }

  fs::path file_;
  bool made_ = false;
};

TEST(DeleteCacheDirs, AFolderThatCannotBeRemovedIsReportedAndTheWalkGoesOn) {
  TempFolder temp;
  const fs::path stuck = temp.path() / "a" / kCacheDirName;
  write(stuck / "bloqueado" / "f.tmp");
  write(temp.path() / "b" / kCacheDirName / "g.tmp");
  std::ostringstream out;
  {
    // The inner scope lifts the block before the results are checked.
    Unremovable blocker(stuck / "bloqueado" / "f.tmp");
    if (!blocker.made()) GTEST_SKIP() << "this file system cannot make a file unremovable";
    delete_cache_dirs(temp.path(), out);
  }
  EXPECT_EQ(testing::count_of(out.str(), "Error al borrar " + stuck.string() + ": "), 1u)
      << out.str();
  // One line in all: the blocked file inside adds no report of its own, and the folder under b is
  // removed silently.
  EXPECT_EQ(testing::count_of(out.str(), "\n"), 1u);
  EXPECT_FALSE(fs::exists(temp.path() / "b" / kCacheDirName));
}

}  // namespace
}  // namespace brae::shell
