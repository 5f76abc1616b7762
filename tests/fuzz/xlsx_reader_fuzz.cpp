// libFuzzer entry: see fuzz/xlsx_reader_input.hpp for what each input must satisfy.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/xlsx_reader_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brae::fuzz::read_upload(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
