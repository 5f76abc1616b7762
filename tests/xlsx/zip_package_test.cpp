// The zip container read from a file and from bytes: what is no zip is refused
// alike both ways, and a part's text comes out whole whatever its size beside
// the buffers it is read and inflated into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "error_of.hpp"
#include "table/error.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/zip_package.hpp"
#include "zip_fixture.hpp"

namespace brae::xlsx {
namespace {

constexpr const char* kFile = "libro.xlsx";

class TemporaryFolder {
 public:
  TemporaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("brae-zip-package-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  std::filesystem::path write(const std::string& bytes) const {
    const std::filesystem::path file = path_ / kFile;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Letters that deflate poorly, so that a part's stored bytes are about its size.
std::string scattered_text(std::size_t size) {
  std::string text(size, 'a');
  std::uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  return text;
}

TEST(ZipPackage, WhatIsNoZipIsRefusedFromAFileAsFromItsBytes) {
  const std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  std::string encrypted = ole + std::string(600'000, '\0');
  for (char c : std::string("EncryptionInfo"))
    encrypted += std::string{c, '\0'};
  const std::string valid = test::zip_bytes(test::workbook_parts(
      {{"Hoja1", test::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}}));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"shorter than a zip signature", "PK"},
      {"CSV renamed", "Nombre;Valor\n1;2\n"},
      {"XML renamed", "\xEF\xBB\xBF  <?xml version=\"1.0\"?><a/>"},
      {"xls renamed", ole + std::string(1000, '\0')},
      // Its stream's name lies well past the first bytes, within the first MiB.
      {"encrypted workbook", encrypted},
      {"zip signature then nothing of a zip", std::string("PK\x03\x04", 4) + "no es un zip"},
      {"truncated zip", valid.substr(0, valid.size() / 2)},
  };
  const TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string from_bytes = error_of([&] { read_workbook_bytes(c.bytes, kFile); });
    ASSERT_NE(from_bytes.find(kFile), std::string::npos) << from_bytes;
    const std::filesystem::path file = folder.write(c.bytes);
    EXPECT_EQ(error_of([&] { read_workbook_file(file); }), from_bytes);
  }
  EXPECT_EQ(error_of([&] { read_workbook_file(folder.write(valid)); }), "");
}

TEST(ZipPackage, PartsOfAnySizeAreReadWhole) {
  // About the sizes of the read buffer (256 KiB) and of the buffers that come
  // from the allocator rather than mapped pages (64 KiB), stored and inflated.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{(64 << 10) - 1},
        std::size_t{64 << 10}, std::size_t{(256 << 10) - 1}, std::size_t{256 << 10},
        std::size_t{(256 << 10) + 1}, std::size_t{700'000}}) {
    SCOPED_TRACE(size);
    const std::string scattered = scattered_text(size);
    const std::string repeated(size, 'x');
    const std::string bytes =
        test::zip_bytes({{"scattered.xml", scattered}, {"repeated.xml", repeated}});
    EXPECT_EQ(test::part_text(bytes, "scattered.xml"), scattered);
    EXPECT_EQ(test::part_text(bytes, "repeated.xml"), repeated);
  }
}

}  // namespace
}  // namespace brae::xlsx
