// The application's three settings: the key that signs the user's cookie, the
// folder where the setup saves the reference workbooks, and the largest request
// body accepted. The key comes from the environment when set and non-empty,
// else it is a random key made once per process and never shown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace brae::shell {

//! The largest request body accepted, in MiB and in bytes (157,286,400): the
//! two reference workbooks of one setup post count together. Every text that
//! states the limit is made from kMaxContentMiB.
inline constexpr std::size_t kMaxContentMiB = 150;
inline constexpr std::size_t kMaxContentLength = kMaxContentMiB * 1024 * 1024;
//! Where the page is served: the loopback interface only.
inline constexpr const char* kServeHost = "127.0.0.1";
inline constexpr int kDefaultPort = 5000;
//! Name of the upload folder, in the program's data folder.
inline constexpr const char* kUploadFolderName = "uploads";
//! Bytes of the key made when SECRET_KEY is not set.
inline constexpr std::size_t kRandomKeyBytes = 32;

struct Config {
  std::string SECRET_KEY;
  std::filesystem::path UPLOAD_FOLDER;
  std::size_t MAX_CONTENT_LENGTH = kMaxContentLength;

  //! The settings of this process: SECRET_KEY from the environment or the
  //! process's random key, the upload folder "uploads" in `data_folder` (the
  //! folder that holds app/ in a source tree, the user's data folder installed).
  static Config load(const std::filesystem::path& data_folder);
};

//! 32 random bytes from OpenSSL, made on the first call and the same for the
//! rest of the process.
const std::string& process_random_key();

}  // namespace brae::shell
