// An input file seen in place: the bytes of the file, the same message as a
// read for a file that cannot be read, and a message instead of a bus error
// for a file another program shortens while it is mapped.
#include "shell/mapped_input.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "../error_of.hpp"
#include "shell/command_line.hpp"
#include "shell_test_support.hpp"

namespace brae::shell {
namespace {

using testing::TempFolder;

constexpr const char* kPrefix = "Error al leer: ";

void write(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

TEST(MappedInput, GivesTheFileAsAReadGivesIt) {
  TempFolder temp;
  std::string large(3 << 20, 'a');
  large[large.size() - 1] = 'z';
  for (const std::string& content : {std::string(), std::string("PK\x03\x04"), large}) {
    const NamedFile file{"--inventario", temp.path() / "libro.xlsx"};
    write(file.path, content);
    const MappedInput input(file, kPrefix);
    EXPECT_EQ(input.bytes(), read_whole_file(file));
  }
  const NamedFile missing{"--inventario", temp.path() / "no-esta.xlsx"};
  const std::string said = error_of([&] { read_whole_file(missing); });
  EXPECT_FALSE(said.empty());
  EXPECT_EQ(error_of([&] { MappedInput input(missing, kPrefix); }), said);
}

TEST(MappedInputDeathTest, AFileCutShortEndsTheRunWithAMessage) {
  TempFolder temp;
  const NamedFile file{"--inventario", temp.path() / "libro.xlsx"};
  write(file.path, std::string(1 << 20, 'a'));
  EXPECT_EXIT(
      {
        const MappedInput input(file, kPrefix);
        if (::truncate(file.path.c_str(), 0) != 0) return;  // no exit: the test fails
        volatile char last = input.bytes().back();
        static_cast<void>(last);
      },
      ::testing::ExitedWithCode(kFailureStatus),
      "Error al leer: No se puede leer --inventario \".*libro.xlsx\": otro programa lo ha "
      "acortado");
}

}  // namespace
}  // namespace brae::shell
