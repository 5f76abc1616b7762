// Finding the end of a request's head and reading its body declaration. Lines
// end with LF; the head ends at the first line that is only CRLF after the
// request line. Only CRLF-terminated header lines are read as headers, and a
// header's name is matched as written (no space before its colon), as the HTTP
// reader of the workers does: a declaration that reader would not see is not
// taken here either.
#include "shell/request_head.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "shell/header_text.hpp"

namespace brae::shell {
namespace {

//! Methods whose request the HTTP reader expects to carry a body; without a
//! length it would read one until the client closes.
constexpr std::array<std::string_view, 5> kBodyMethods = {"POST", "PUT", "PATCH", "DELETE", "PRI"};

bool same_name(std::string_view name, std::string_view wanted) {
  return name.size() == wanted.size() &&
         std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

RequestHead::State RequestHead::scan(std::string_view received) {
  if (state_ != State::incomplete) return state_;
  const std::size_t end = std::min(received.size(), kMaxHeadBytes);
  for (std::size_t i = scanned_; i < end; ++i) {
    if (received[i] != '\n') continue;
    if (++lines_ > kMaxHeadLines) return state_ = State::too_large;
    const bool empty_line = i >= 1 && received[i - 1] == '\r' && line_start_ == i - 1;
    if (empty_line && line_start_ > 0) {
      size_ = i + 1;
      read_body_declaration(received.substr(0, size_));
      return state_ = State::complete;
    }
    line_start_ = i + 1;
  }
  scanned_ = end;
  if (received.size() >= kMaxHeadBytes) state_ = State::too_large;
  return state_;
}

void RequestHead::read_body_declaration(std::string_view block) {
  const std::size_t request_line_end = block.find('\n');
  const std::string_view request_line = block.substr(0, request_line_end);
  const std::string_view method = request_line.substr(0, request_line.find(' '));
  std::size_t lengths = 0;
  bool length_well_formed = false;
  bool chunked_or_encoded = false;
  std::size_t start = request_line_end + 1;
  while (start < block.size()) {
    const std::size_t newline = block.find('\n', start);
    std::string_view line = block.substr(start, newline - start);
    start = newline + 1;
    if (line.empty() || line.back() != '\r') continue;  // not a header line to that reader
    line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    if (same_name(name, "transfer-encoding")) chunked_or_encoded = true;
    if (!same_name(name, "content-length")) continue;
    ++lengths;
    const auto [parsed_end, error] =
        std::from_chars(value.data(), value.data() + value.size(), body_length_);
    length_well_formed =
        !value.empty() && error == std::errc() && parsed_end == value.data() + value.size();
  }
  const bool method_has_body =
      std::find(kBodyMethods.begin(), kBodyMethods.end(), method) != kBodyMethods.end();
  if (lengths == 0) body_length_ = 0;
  body_known_ =
      !chunked_or_encoded && (lengths == 1 ? length_well_formed : lengths == 0 && !method_has_body);
}

}  // namespace brae::shell
