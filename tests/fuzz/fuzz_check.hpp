// What every fuzz input must respect, whichever target reads it: a refusal is a
// brae::Error whose message names the file at fault; anything else escaping
// (another exception type, an empty message) is a fault, reported to the
// fuzzer as a crash so that it keeps the input. In the regression suite,
// which has no fuzzer to keep the input, the fault names the input first.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "table/error.hpp"

namespace brae::fuzz {

//! The kept input being checked, set by the regression suite; empty under the fuzzer.
inline std::string& input_in_check() {
  static std::string name;
  return name;
}

[[noreturn]] inline void fault(std::string_view what, std::string_view detail) {
  if (!input_in_check().empty()) {
    std::fprintf(stderr, "fallo de robustez con la entrada %s\n", input_in_check().c_str());
  }
  std::fprintf(stderr, "fallo de robustez: %.*s: %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

//! A refusal of the input must say which file it was.
inline void expect_names_file(const Error& error, std::string_view file_name) {
  const std::string_view message = error.what();
  if (message.find(file_name) == std::string_view::npos) {
    fault("el mensaje de error no nombra el archivo", message);
  }
}

}  // namespace brae::fuzz
