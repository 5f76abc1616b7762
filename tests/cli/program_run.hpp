// The program run as a user runs it from a shell, for the command tests: its
// exit status and what it printed on standard output and standard error, kept
// apart; and a private folder per test for its files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brae::cli_testing {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

//! A path as one shell word.
inline std::string shell_word(const fs::path& path) {
  std::string word = "'";
  for (char c : path.string())
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

//! Runs `valorador <arguments>` (shell words) in `folder`; its output is kept
//! in files there.
inline Outcome run_valorador(const std::string& arguments, const fs::path& folder) {
  const fs::path out = folder / ".stdout";
  const fs::path err = folder / ".stderr";
  const std::string command = "cd " + shell_word(folder) + " && " + shell_word(BRAE_BINARY) + " " +
                              arguments + " >" + shell_word(out) + " 2>" + shell_word(err);
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = contents(out);
  outcome.err = contents(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

//! A fresh folder for one test, removed after it.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(BRAE_BINARY)) << "build valorador first: " << BRAE_BINARY;
    std::string pattern = (fs::temp_directory_path() / "valorador-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  Outcome valorador(const std::string& arguments) { return run_valorador(arguments, folder_); }

  fs::path folder_;
};

}  // namespace brae::cli_testing
