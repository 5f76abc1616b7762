// Buffering, encoding checks and entity decoding of the worksheet scanner.
#include "xlsx/sheet_scanner.hpp"

#include <algorithm>
#include <charconv>

namespace brae::xlsx {
namespace {

// A window as large as the part, up to this: a small part needs no more.
constexpr std::size_t kInitialBuffer = 1 << 20;
constexpr std::size_t kSmallestBuffer = 4096;

std::size_t first_buffer_size(std::uint64_t part_size) {
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(part_size + 1, kSmallestBuffer, kInitialBuffer));
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// Works in one pass and never rescans its output, so "&amp;lt;" yields the text "&lt;". On false,
// the text before the bad reference has already been appended to out.
bool append_decoded(std::string_view raw, std::string& out) {
  for (;;) {
    const auto amp = raw.find('&');
    if (amp == std::string_view::npos) {
      out.append(raw);
      return true;
    }
    out.append(raw.substr(0, amp));
    raw.remove_prefix(amp + 1);
    const auto semi = raw.find(';');
    if (semi == std::string_view::npos || semi > 10) return false;
    const std::string_view name = raw.substr(0, semi);
    raw.remove_prefix(semi + 1);
    if (name == "lt")
      out.push_back('<');
    else if (name == "gt")
      out.push_back('>');
    else if (name == "amp")
      out.push_back('&');
    else if (name == "quot")
      out.push_back('"');
    else if (name == "apos")
      out.push_back('\'');
    else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      const auto [ptr, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // The number must use up all the digits: for "&#12a;" parsing stops at the "a", so the
      // reference is refused, as is one that overflows.
      if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) return false;
      if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return false;
      append_utf8(code, out);
    } else {
      return false;
    }
  }
}

SheetScanner::SheetScanner(ScanInput& input, ScanFailure fail)
    : input_(input), fail_(std::move(fail)), buffer_(first_buffer_size(input.size_hint())) {}

SheetScanner::SheetScanner(ScanInput& input, ScanFailure fail, std::vector<std::uint64_t> open_tags)
    : SheetScanner(input, std::move(fail)) {
  open_tags_ = std::move(open_tags);
  root_seen_ = true;
  started_ = true;  // not the start of the part: no encoding mark to look for
}

void SheetScanner::fail(const std::string& problem) const {
  fail_(problem);
  // Keeps the [[noreturn]] promise even if the supplied handler returns instead of throwing.
  throw std::logic_error("scan failure handler returned");
}

bool SheetScanner::refill() {
  if (exhausted_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= kMaxXmlTokenBytes) {
      fail("contiene una etiqueta o un texto de más de " + std::to_string(kMaxXmlTokenBytes >> 20) +
           " MiB");
    }
    buffer_.resize(buffer_.size() * 2);
  }
  const std::size_t got = input_.read(buffer_.data() + end_, buffer_.size() - end_);
  if (got == 0) {
    exhausted_ = true;
    at_end_ = !input_.paused();
    return false;
  }
  end_ += got;
  return true;
}

void SheetScanner::check_encoding() {
  const std::string_view head(buffer_.data(), end_);
  if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
    fail("está en codificación UTF-16, que no se admite");
  }
  if (head.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void SheetScanner::outside_text(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (!is_space(text[i])) fail("no es XML válido: contiene texto fuera del elemento raíz");
  }
}

}  // namespace brae::xlsx
