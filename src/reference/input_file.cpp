// SHA-256 through OpenSSL's digest interface.
#include "reference/input_file.hpp"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

#include "table/error.hpp"
#include "table/steps_at_once.hpp"

namespace brae::reference {
namespace {

// Computes SHA-256 digests as hex text, from bytes in memory or from a file read in pieces of 1
// MiB. Both routes start a context, add bytes to it and finish it once, so equal bytes give equal
// digests by either route; a failing OpenSSL step ends in an Error.
constexpr std::size_t kReadPiece = 1 << 20;

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

[[noreturn]] void digest_failed() {
  throw Error("No se pudo calcular el resumen SHA-256 de un archivo (OpenSSL).");
}

DigestContext start_sha256() {
  DigestContext context(EVP_MD_CTX_new());
  // The context is already owned here, so it is freed even when the initialisation fails and
  // throws.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) digest_failed();
  return context;
}

void add(EVP_MD_CTX* context, const char* data, std::size_t size) {
  if (EVP_DigestUpdate(context, data, size) != 1) digest_failed();
}

std::string finish_hex(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  // EVP_DigestFinal_ex sets the length: 32 bytes for SHA-256, hence 64 digits.
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) digest_failed();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x1F gives '1', then 'f'.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  const DigestContext context = start_sha256();
  add(context.get(), bytes.data(), bytes.size());
  return finish_hex(context.get());
}

InputFile identify_bytes(std::string name, std::string_view bytes) {
  return {std::move(name), sha256_hex(bytes)};
}

InputFile identify_bytes_while(std::string name, std::string_view bytes,
                               const std::function<void()>& meanwhile) {
  InputFile file;
  steps_at_once({[&] { file = identify_bytes(std::move(name), bytes); }, meanwhile});
  return file;
}

InputFile identify_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("no se puede abrir el archivo \"" + path.string() + "\".");
  const DigestContext context = start_sha256();
  std::string piece(kReadPiece, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and ends the loop, yet its bytes count. A file of
    // 2,500,000 bytes adds 1,048,576 twice, then 402,848.
    add(context.get(), piece.data(), static_cast<std::size_t>(in.gcount()));
  }
  // End of file also stops the loop, so badbit alone marks a failed read.
  if (in.bad()) throw Error("no se puede leer el archivo \"" + path.string() + "\".");
  return {path.filename().string(), finish_hex(context.get())};
}

std::string describe(const InputFile& file) {
  if (file.name.empty()) return "sin cargar";
  return file.name + " (SHA-256 " + file.sha256_hex.substr(0, kShownDigestDigits) + ")";
}

}  // namespace brae::reference
