// The command line of one command, and the frame every command runs in, so that
// all of them answer alike:
//   - `--help` or `-h` anywhere prints the command's usage on standard output
//     and gives status 0;
//   - a command line that cannot run (an unknown option, a missing option or
//     value, a value of the wrong form, which is echoed) prints what is wrong
//     and the usage on standard error and gives status 2;
//   - a failure of the work itself prints its message, after the command's
//     prefix, on standard error and gives status 1; memory running out names
//     the files being processed.
// Options take their value as `--salida F` or `--salida=F`.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brae::shell {

using Args = std::vector<std::string>;

inline constexpr int kSuccessStatus = 0;
inline constexpr int kFailureStatus = 1;
inline constexpr int kUsageStatus = 2;

//! A command line that cannot run as given; the message says why, in Spanish.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

//! What a command accepts.
struct CommandSyntax {
  std::vector<std::string> value_options = {};  //!< options followed by a value
  std::vector<std::string> flags = {};          //!< options on their own
  std::size_t max_positional = 0;               //!< arguments that are not options
};

class CommandLine {
 public:
  //! Reads `args` (the arguments after the command's name); a UsageError for
  //! an unknown option, an option without its value or given twice, or an
  //! argument too many.
  CommandLine(const Args& args, const CommandSyntax& syntax);

  bool flag(std::string_view name) const;
  //! The option's value; nothing when it was not given.
  std::optional<std::string> value(std::string_view name) const;
  //! The value of an option the command cannot run without.
  const std::string& required(std::string_view name) const;
  //! A UsageError naming every option of `names` that was not given.
  void require(std::initializer_list<std::string_view> names) const;
  //! The option's value as a whole number from `lowest` to `highest`; nothing
  //! when it was not given; a UsageError echoing the value otherwise.
  std::optional<std::uint64_t> whole_number(std::string_view name, std::uint64_t lowest,
                                            std::uint64_t highest) const;
  const std::vector<std::string>& positional() const { return positional_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> flags_;
  std::vector<std::string> positional_;
};

//! True when the arguments ask for the usage (`--help` or `-h`).
bool asks_for_help(const Args& args);

//! Runs `work` in the common frame (see above): the usage on `--help`, status 2
//! with the usage on a UsageError, status 1 with `failure_prefix` and the
//! reason on any other failure (standard output is flushed first, so the
//! progress lines printed before the failure come first). The work puts in
//! `files` the names of the files it processes, which the reason names when
//! memory runs out (failure_reason.hpp).
int run_command(const Args& args, std::string_view usage, std::string_view failure_prefix,
                const std::function<void(std::vector<std::string>& files)>& work);

}  // namespace brae::shell
