// libFuzzer entry: see fuzz/multipart_input.hpp for what each input must satisfy.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/multipart_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brae::fuzz::parse_body(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
