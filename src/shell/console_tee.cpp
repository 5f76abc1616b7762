// The console of one module run, written through and kept line by line.
#include "shell/console_tee.hpp"

#include <algorithm>

namespace brae::shell {

ConsoleTee::ConsoleTee(std::ostream& console) : std::ostream(nullptr), buffer_(console) {
  rdbuf(&buffer_);
}

std::vector<std::string> ConsoleTee::take_lines() {
  return buffer_.take_lines();
}

ConsoleTee::Buffer::int_type ConsoleTee::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize ConsoleTee::Buffer::xsputn(const char* s, std::streamsize n) {
  console_.write(s, n);
  keep(s, static_cast<std::size_t>(n));
  return n;
}

int ConsoleTee::Buffer::sync() {
  console_.flush();
  return console_ ? 0 : -1;
}

void ConsoleTee::Buffer::keep(const char* s, std::size_t n) {
  const char* const end = s + n;
  while (s < end) {
    const char* newline = std::find(s, end, '\n');
    const std::size_t room = kMaxLineBytes - std::min(kMaxLineBytes, line_.size());
    line_.append(s, std::min(room, static_cast<std::size_t>(newline - s)));
    if (newline == end) return;
    end_line();
    s = newline + 1;
  }
}

void ConsoleTee::Buffer::end_line() {
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  if (lines_.size() < kMaxKeptLines) {
    lines_.push_back(std::move(line_));
  } else {
    ++dropped_;
  }
  line_.clear();
}

std::vector<std::string> ConsoleTee::Buffer::take_lines() {
  if (!line_.empty()) end_line();
  std::vector<std::string> lines = std::move(lines_);
  if (dropped_ > 0) {
    lines.push_back("(" + std::to_string(dropped_) +
                    " líneas más, que solo están en la consola del programa)");
  }
  lines_.clear();
  dropped_ = 0;
  return lines;
}

}  // namespace brae::shell
