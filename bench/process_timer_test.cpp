// process_timer run as the targets' script runs it: the command's exit status
// passed on and written down, its peak memory its own, its streams untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Timed {
  int exit_status = -1;                        // the timer's own
  std::map<std::string, std::string> figures;  // what it wrote, by key
  std::string err;

  double number(const std::string& key) const { return std::stod(figures.at(key)); }
};

class ProcessTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "process-timer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Runs `process_timer -o FIGURES <command>`, `command` and `redirections`
  // being shell words.
  Timed time(const std::string& command, const std::string& redirections = "") {
    const fs::path figures = folder_ / "figures.txt";
    const fs::path err = folder_ / "timer.err";
    const std::string line = std::string("'") + PROCESS_TIMER + "' -o '" + figures.string() + "' " +
                             command + " " + redirections + " 2>'" + err.string() + "'";
    const int raw = std::system(line.c_str());
    Timed timed;
    timed.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(figures);
    for (std::string entry; std::getline(in, entry);) {
      const auto equals = entry.find('=');
      if (equals != std::string::npos)
        timed.figures[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    timed.err = contents(err);
    return timed;
  }

  fs::path folder_;
};

TEST_F(ProcessTimer, PassesOnAndWritesTheCommandsExitStatus) {
  struct Case {
    const char* command;
    int status;
  } cases[] = {
      {"true", 0},
      {"false", 1},
      {"sh -c 'exit 7'", 7},
      {"sh -c 'kill -KILL $$'", 128 + 9},  // ended by a signal, as the shell reports it
      {"no-such-command-anywhere", 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Timed timed = time(c.command);
    EXPECT_EQ(timed.exit_status, c.status);
    ASSERT_TRUE(timed.figures.contains("status"));
    EXPECT_EQ(timed.figures.at("status"), std::to_string(c.status));
    ASSERT_TRUE(timed.figures.contains("seconds"));
    EXPECT_GE(timed.number("seconds"), 0.0);
    ASSERT_TRUE(timed.figures.contains("peak_kib"));
    EXPECT_GT(timed.number("peak_kib"), 0.0);
  }
  EXPECT_NE(time("no-such-command-anywhere").err.find("cannot run no-such-command-anywhere"),
            std::string::npos);
}

TEST_F(ProcessTimer, PeakIsTheCommandsOwn) {
  // dd reads 64 MiB from /dev/zero into one buffer, so every page of it is resident.
  const Timed large = time("dd if=/dev/zero of=/dev/null bs=64M count=1");
  const Timed small = time("true");
  ASSERT_EQ(large.exit_status, 0) << large.err;
  ASSERT_EQ(small.exit_status, 0) << small.err;
  EXPECT_GE(large.number("peak_kib"), 64 * 1024);
  EXPECT_LT(small.number("peak_kib"), 32 * 1024);
}

TEST_F(ProcessTimer, SecondsSpanTheWholeRun) {
  const Timed timed = time("sleep 0.2");
  ASSERT_EQ(timed.exit_status, 0) << timed.err;
  EXPECT_GE(timed.number("seconds"), 0.2);
}

TEST_F(ProcessTimer, LeavesTheCommandsStreamsToIt) {
  { std::ofstream(folder_ / "in.txt") << "from stdin\n"; }
  const fs::path out = folder_ / "out.txt";
  const Timed timed = time("sh -c 'cat; echo to stderr >&2'",
                           "<'" + (folder_ / "in.txt").string() + "' >'" + out.string() + "'");
  ASSERT_EQ(timed.exit_status, 0) << timed.err;
  EXPECT_EQ(contents(out), "from stdin\n");
  EXPECT_EQ(timed.err, "to stderr\n");
}

TEST_F(ProcessTimer, OpensNothingInTheCommand) {
  // The figures file and the pipe the child reports on stay the timer's: the
  // command sees the same descriptors as when run without it.
  const fs::path direct = folder_ / "direct.txt";
  const std::string list = "sh -c 'ls /proc/self/fd'";
  ASSERT_EQ(std::system((list + " >'" + direct.string() + "'").c_str()), 0);
  const fs::path timed_list = folder_ / "timed.txt";
  const Timed timed = time(list, ">'" + timed_list.string() + "'");
  ASSERT_EQ(timed.exit_status, 0) << timed.err;
  EXPECT_EQ(contents(timed_list), contents(direct));
}

TEST_F(ProcessTimer, RefusesAMissingCommand) {
  const std::string line = std::string("'") + PROCESS_TIMER + "' -o '" +
                           (folder_ / "figures.txt").string() + "' 2>/dev/null";
  const int raw = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2);
}

}  // namespace
