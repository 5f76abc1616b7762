// Which files a run used: SHA-256 digests of bytes and files, the shipped
// sample catalogues known by their digests wherever they are copied, the
// operator's own known as such, and the one-line records of both.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "table/error.hpp"

namespace brae::reference {
namespace {

namespace fs = std::filesystem;

// BRAE_SOURCE_DIR is set at build time, so the tests find the shipped files from whatever
// directory they run in.
const fs::path kShipped = fs::path(BRAE_SOURCE_DIR) / "app" / "aux_files";

// Binary mode keeps line endings as stored, so the digest covers the exact bytes on disk. A file
// that cannot be opened gives an empty string, not an error.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InputFile, DigestsBytesAndFilesAlike) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const fs::path file = kShipped / kCatalogue14File;
  const InputFile from_disk = identify_file(file);
  EXPECT_EQ(from_disk.name, kCatalogue14File);
  // The name "x" differs from the file's own, yet the digests must agree: the digest depends on
  // the bytes alone.
  EXPECT_EQ(from_disk.sha256_hex, identify_bytes("x", bytes_of(file)).sha256_hex);
  EXPECT_EQ(describe(from_disk), std::string(kCatalogue14File) + " (SHA-256 " +
                                     from_disk.sha256_hex.substr(0, 12) + ")");
  EXPECT_EQ(describe(InputFile{}), "sin cargar");
  EXPECT_THROW(identify_file(kShipped / "no_existe.xlsx"), Error);
}

TEST(CatalogueIdentity, TheSampleIsKnownByItsDigestsWhereverItIsCopied) {
  // The process id keeps test processes that run side by side out of each other's folder.
  const fs::path copy =
      fs::temp_directory_path() / ("brae_catalogos_" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left; copy_file throws when its
  // target already exists.
  fs::remove_all(copy);
  fs::create_directories(copy);
  for (const char* file : {kCatalogue14File, kCatalogue15File})
    fs::copy_file(kShipped / file, copy / file);

  const CatalogueIdentity shipped = load_catalogues(kShipped).identity;
  const CatalogueIdentity copied = load_catalogues(copy).identity;
  EXPECT_TRUE(shipped.sample);
  EXPECT_TRUE(copied.sample);
  EXPECT_EQ(copied.folder, copy.string());
  EXPECT_EQ(copied.chapter15.path, (copy / kCatalogue15File).string());
  EXPECT_EQ(copied.chapter15.sha256_hex, sha256_hex(bytes_of(kShipped / kCatalogue15File)));
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(describe(copied).rfind("catálogos de muestra: no sirven para una declaración; ", 0),
            0u);

  // One more line in one file: the operator's catalogues, not the sample.
  std::ofstream(copy / kCatalogue15File, std::ios::app | std::ios::binary) << "\n";
  // The stream above is a temporary, closed at the end of its statement, so the added line is on
  // disk before this load. Chapter 14 is untouched and keeps its digest: one changed file is
  // enough to lose the sample mark.
  const CatalogueIdentity own = load_catalogues(copy).identity;
  EXPECT_FALSE(own.sample);
  EXPECT_EQ(own.chapter14.sha256_hex, shipped.chapter14.sha256_hex);
  EXPECT_NE(own.chapter15.sha256_hex, shipped.chapter15.sha256_hex);
  EXPECT_EQ(describe(own),
            "del operador; " + describe(InputFile{kCatalogue14File, own.chapter14.sha256_hex}) +
                ", " + describe(InputFile{kCatalogue15File, own.chapter15.sha256_hex}));
  fs::remove_all(copy);
}

}  // namespace
}  // namespace brae::reference
