// libFuzzer entry: see fuzz/session_input.hpp for what each input must satisfy.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/session_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brae::fuzz::check_session_input(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
