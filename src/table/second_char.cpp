// Second character of a text, counted in UTF-8 code points: the voltage level
// digit of a UC code ("N4L93" gives "4"). Shorter texts and non-text cells give
// empty.
#include "table/column.hpp"

namespace brae {

namespace {

bool continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the code point that starts at `i`.
std::size_t code_point_end(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && continuation_byte(s[i]))
    ++i;
  return i;
}

}  // namespace

Cell second_char(const Cell& c) {
  if (!c.is_text()) return Cell();
  std::string_view s = c.as_text();
  if (s.empty()) return Cell();
  std::size_t start = code_point_end(s, 0);
  if (start >= s.size()) return Cell();
  std::size_t end = code_point_end(s, start);
  return Cell::text(s.substr(start, end - start));
}

Column second_char(const Column& a) {
  return each_cell(a, [](const Cell& c) { return second_char(c); });
}

}  // namespace brae
