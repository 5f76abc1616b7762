// Escaping of cell texts and sheet names for worksheet and workbook XML. A
// table of the bytes that may need work keeps plain texts on a fast path:
// they are appended whole.
#include "xlsx/xml_text_escape.hpp"

#include <array>

namespace brae::xlsx {
namespace {

enum class ByteClass : unsigned char { Plain, Special };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 0x20; ++c)
    classes[c] = ByteClass::Special;  // control characters, tab, newline, CR
  classes['\t'] = ByteClass::Plain;
  classes['\n'] = ByteClass::Plain;
  for (unsigned char c : {'&', '<', '>', '"', '_'})
    classes[c] = ByteClass::Special;
  classes[0xEF] = ByteClass::Special;  // may start U+FFFE or U+FFFF
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = make_byte_classes();

bool is_hex(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when text[i] starts "_xHHHH_", which a reader would decode.
bool starts_escape_form(std::string_view text, std::size_t i) noexcept {
  if (i + 7 > text.size() || text[i + 1] != 'x' || text[i + 6] != '_') return false;
  for (std::size_t k = 2; k < 6; ++k) {
    if (!is_hex(text[i + k])) return false;
  }
  return true;
}

// U+FFFE and U+FFFF, encoded EF BF BE and EF BF BF, are not XML characters.
bool is_noncharacter_at(std::string_view text, std::size_t i) noexcept {
  return i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
         (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

void append_unit_escape(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "_x";
  for (int shift = 12; shift >= 0; shift -= 4)
    out.push_back(kHex[(unit >> shift) & 0xF]);
  out.push_back('_');
}

// Appends text[i] (a special byte) in its escaped form; returns the bytes used.
std::size_t append_special(std::string& out, std::string_view text, std::size_t i, bool attribute) {
  const auto c = static_cast<unsigned char>(text[i]);
  switch (c) {
    case '&':
      out += "&amp;";
      return 1;
    case '<':
      out += "&lt;";
      return 1;
    case '>':
      out += "&gt;";
      return 1;
    case '"':
      out += attribute ? "&quot;" : "\"";
      return 1;
    case '_':
      out += !attribute && starts_escape_form(text, i) ? "_x005F_" : "_";
      return 1;
    case 0xEF:
      if (!is_noncharacter_at(text, i)) {
        out.push_back(text[i]);
        return 1;
      }
      append_unit_escape(out, 0xFF00u | static_cast<unsigned char>(text[i + 2]) | 0xF0u);
      return 3;
    default:
      if (attribute && (c == '\t' || c == '\n' || c == '\r')) {
        out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
      } else {
        append_unit_escape(out, c);
      }
      return 1;
  }
}

void append_escaped(std::string& out, std::string_view text, bool attribute) {
  std::size_t plain_from = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool special = kByteClasses[c] == ByteClass::Special || (attribute && c < 0x20);
    if (!special) {
      ++i;
      continue;
    }
    out.append(text.data() + plain_from, i - plain_from);
    i += append_special(out, text, i, attribute);
    plain_from = i;
  }
  out.append(text.data() + plain_from, text.size() - plain_from);
}

bool is_xml_space(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

void append_escaped_text(std::string& out, std::string_view text) {
  append_escaped(out, text, false);
}

void append_escaped_attribute(std::string& out, std::string_view text) {
  append_escaped(out, text, true);
}

bool needs_space_preserved(std::string_view text) noexcept {
  return !text.empty() && (is_xml_space(text.front()) || is_xml_space(text.back()));
}

bool has_character_outside_xml(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    if (c == 0xEF && is_noncharacter_at(text, i)) return true;
  }
  return false;
}

}  // namespace brae::xlsx
