// Reading a command's options and running it in the frame common to all
// commands (see command_line.hpp).
#include "shell/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "shell/failure_reason.hpp"

namespace brae::shell {
namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "-h", "--salida"; a lone "-" and a negative number ("-1") are values.
bool is_option(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9');
}

// "--a", "--a y --b", "--a, --b y --c".
std::string listed(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " y ", the earlier ones with commas: of three names, i = 1 adds
    // ", " and i = 2 adds " y ".
    if (i > 0) text += i + 1 == names.size() ? " y " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

CommandLine::CommandLine(const Args& args, const CommandSyntax& syntax) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!is_option(arg)) {
      // Checked before the push, so a limit of 0 refuses the first positional argument.
      if (positional_.size() == syntax.max_positional) {
        throw UsageError("Argumento de más: " + arg);
      }
      positional_.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    // A flag written with "=" fails this test and is refused below as unknown, unless its name is
    // also among the value options.
    if (contains(syntax.flags, name) && equals == std::string::npos) {
      flags_.push_back(name);
      continue;
    }
    if (!contains(syntax.value_options, name)) throw UsageError("Opción desconocida: " + arg);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !is_option(args[i + 1])) {
      // Advancing `i` consumes the value, so the loop does not read it again as a positional
      // argument. A value that itself looks like an option, such as "-x", can only be given in the
      // "=" form.
      value = args[++i];
    }
    // Covers the option at the end of the line, one followed by another option, and "--salida="
    // with nothing after it; a stored value is therefore never empty.
    if (value.empty()) throw UsageError("Falta el valor de " + name);
    // `emplace` leaves an existing entry alone and reports false, which is how a repeated option
    // is noticed. Repeated flags are accepted.
    if (!values_.emplace(name, std::move(value)).second) {
      throw UsageError("La opción " + name + " se ha dado dos veces");
    }
  }
}

bool CommandLine::flag(std::string_view name) const {
  return contains(flags_, name);
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

const std::string& CommandLine::required(std::string_view name) const {
  // Throws when the option is absent, so the lookup below can be dereferenced unchecked. The
  // returned reference points into `values_` and lives no longer than this object.
  require({name});
  return values_.find(name)->second;
}

void CommandLine::require(std::initializer_list<std::string_view> names) const {
  // Gathered in full before throwing, so one message names them all: "Faltan --inventario y
  // --salida".
  std::vector<std::string_view> missing;
  for (std::string_view name : names) {
    if (values_.find(name) == values_.end()) missing.push_back(name);
  }
  if (missing.empty()) return;
  throw UsageError((missing.size() == 1 ? "Falta " : "Faltan ") + listed(missing));
}

std::optional<std::uint64_t> CommandLine::whole_number(std::string_view name, std::uint64_t lowest,
                                                       std::uint64_t highest) const {
  const std::optional<std::string> text = value(name);
  if (!text) return std::nullopt;
  std::uint64_t number = 0;
  const char* end = text->data() + text->size();
  const auto [rest, error] = std::from_chars(text->data(), end, number);
  // `from_chars` stops at the first character that is not a digit, so "12x" parses as 12 but
  // leaves `rest` short of `end`. "-1" passes as an option's value but fails here, since an
  // unsigned number takes no sign; a number too large for 64 bits sets `error`.
  if (error != std::errc() || rest != end || number < lowest || number > highest) {
    throw UsageError("Valor no válido para " + std::string(name) + ": " + *text +
                     " (se espera un número entero de " + std::to_string(lowest) + " a " +
                     std::to_string(highest) + ")");
  }
  return number;
}

bool asks_for_help(const Args& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

int run_command(const Args& args, std::string_view usage, std::string_view failure_prefix,
                const std::function<void(std::vector<std::string>& files)>& work) {
  // Declared outside the `try` so that the names `work` has put in are still there for the last
  // handler.
  std::vector<std::string> files;
  // Tested before `work` runs, so help is given even when the rest of the line is wrong.
  if (asks_for_help(args)) {
    std::cout << usage << std::flush;
    return kSuccessStatus;
  }
  try {
    work(files);
    return kSuccessStatus;
  } catch (const UsageError& error) {
    // This handler must precede the one for `std::exception`, the base of UsageError, or usage
    // mistakes would end with status 1.
    std::cout.flush();
    std::cerr << error.what() << "\n" << usage << std::flush;
    return kUsageStatus;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << failure_prefix << failure_reason(error, files) << std::endl;
    return kFailureStatus;
  }
}

}  // namespace brae::shell
