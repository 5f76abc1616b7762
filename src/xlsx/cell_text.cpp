// Escapes, missing-value markers and numbers of cell XML.
#include "xlsx/cell_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace brae::xlsx {
namespace {

// Both letter cases count, and -1 for any other character lets escape_at reject the whole
// sequence.
int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of an escape "_xHHHH_" starting at text[i], or -1.
int escape_at(std::string_view text, std::size_t i) noexcept {
  // An escape is seven characters long, and the length test comes first so that the indexing after
  // it stays inside the text. It also lets append_unescaped ask at the very end of the text and
  // get -1.
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
  int unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int h = hex_value(text[i + k]);
    if (h < 0) return -1;
    unit = unit * 16 + h;
  }
  return unit;
}

// Matching is exact and case-sensitive. The longest markers have 8 characters, which the early
// exit in is_missing_marker relies on: a longer marker added here needs that bound raised too.
constexpr std::array<std::string_view, 19> kMissingMarkers = {
    "",     "#N/A", "#N/A N/A", "#NA",  "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
    "<NA>", "N/A",  "NA",       "NULL", "NaN",     "None",     "n/a",  "nan",  "null"};

bool is_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

// The code is not checked here, so append_unescaped replaces surrogates before calling. Example:
// 0xE9 takes the two-byte branch and gives C3 A9.
void append_utf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// One pass from left to right, and what was written is not scanned again: "_x005F_x0041_" becomes
// "_x0041_", because the first escape yields the underscore and the rest is then plain text.
void append_unescaped(std::string_view text, std::string& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    const int unit = escape_at(text, i);
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    i += 7;
    char32_t code = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit < 0xDC00) {
      // The index already stands after the first escape, so this looks for the second half of a
      // pair directly behind it. If it is none, the index stays put and that text is decoded on
      // its own in the next round.
      const int low = escape_at(text, i);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(low) - 0xDC00);
        i += 7;
      } else {
        code = 0xFFFD;  // a lone surrogate has no UTF-8 form
      }
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      // A low half that follows its high half is consumed with it above, so one that arrives here
      // stands alone.
      code = 0xFFFD;
    }
    append_utf8(code, out);
  }
}

bool is_missing_marker(std::string_view text) noexcept {
  if (text.size() > 8) return false;
  for (std::string_view marker : kMissingMarkers) {
    if (text == marker) return true;
  }
  return false;
}

std::optional<Cell> parse_number(std::string_view text) noexcept {
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;  // no "inf", "nan"
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Plain digits are read as an integer first, because a double would round large ones:
  // 9007199254740993 keeps its last digit this way.
  if (text.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t whole = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, whole);
    if (ec == std::errc() && ptr == end) return Cell::integer(whole);
    // Only an overflow goes on to be read as a double; leftover characters, as in "12a", end here.
    if (ec != std::errc::result_out_of_range) return std::nullopt;
  }
  double value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  // Whole values are whole numbers when they fit 64 bits (2^63 itself does not).
  if (value == std::floor(value) && value >= -9.2233720368547758e18 &&
      value < 9.2233720368547758e18) {
    // Texts such as "5.0" and "1e3" arrive here and become 5 and 1000. The range test must come
    // before the cast, which is undefined for a double outside 64 bits.
    return Cell::integer(static_cast<std::int64_t>(value));
  }
  return Cell::fraction(value);
}

}  // namespace brae::xlsx
