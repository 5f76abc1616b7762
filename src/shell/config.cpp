// Loading the settings; the random key is made once, under a once-flag, so every
// application object of one process signs with the same key.
#include "shell/config.hpp"

#include <openssl/rand.h>

#include <cstdlib>
#include <mutex>

#include "table/error.hpp"

namespace brae::shell {

const std::string& process_random_key() {
  static std::once_flag once;
  static std::string key;
  std::call_once(once, [] {
    key.resize(kRandomKeyBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) !=
        1) {
      throw Error("No se pudo generar la clave aleatoria de la sesión (OpenSSL RAND_bytes).");
    }
  });
  return key;
}

Config Config::load(const std::filesystem::path& data_folder) {
  Config config;
  const char* from_environment = std::getenv("SECRET_KEY");
  config.SECRET_KEY =
      from_environment && *from_environment ? std::string(from_environment) : process_random_key();
  config.UPLOAD_FOLDER = std::filesystem::absolute(data_folder / kUploadFolderName);
  return config;
}

}  // namespace brae::shell
