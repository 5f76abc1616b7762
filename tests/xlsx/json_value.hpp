// A small JSON reader for the corpus truth files: objects keep their key order,
// numbers keep whether they were written as whole numbers.
#pragma once

#include <charconv>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brae::test {

// Parses a JSON text in one pass by recursive descent: parse() calls value(), which picks a branch
// from the next characters and calls itself for the contents of arrays and objects. The parser's
// methods share the position i_, so each step starts where the last one stopped, and fail() puts
// that position in the exception. The resulting tree owns its texts and children and does not
// depend on the input, but the viewed text must outlive the parser.
struct JsonValue {
  enum class Type { Null, Bool, Int, Float, String, Array, Object } type = Type::Null;
  bool boolean = false;
  std::int64_t whole = 0;
  // Set when a whole number does not fit 64 bits. std::from_chars then leaves whole at 0, so check
  // this before using whole.
  bool whole_overflow = false;
  // Filled for Int as well as Float: 12 gives whole 12 and number 12.0.
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The first match wins when a key is repeated. A key whose value is null gives a pointer to a
  // Null value, while an absent key, or a value that is not an object, gives nullptr. The pointer
  // goes stale once members changes or this value is destroyed.
  const JsonValue* find(std::string_view key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  bool is_null() const { return type == Type::Null; }
};

// One parser serves one parse(): i_ is not reset, so a second call fails with "unexpected end".
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : s_(text) {}
  JsonValue parse() {
    JsonValue v = value();
    space();
    if (i_ != s_.size()) fail("trailing text");
    return v;
  }

 private:
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(i_));
  }
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
      ++i_;
  }
  // Blanks are skipped even when the answer is false, so a caller can try another character next.
  bool take(char c) {
    space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Lead byte first, then six bits per following byte: 0xF3 (ó) becomes 0xC3 0xB3.
  static void utf8(std::uint32_t code, std::string& out) {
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
  // Expects i_ just past the "u" of the escape; the length check keeps the four digits inside the
  // text.
  std::uint32_t hex4() {
    if (i_ + 4 > s_.size()) fail("short \\u escape");
    std::uint32_t v = 0;
    std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
    i_ += 4;
    return v;
  }
  std::string string() {
    if (!take('"')) fail("expected string");
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      const char c = s_[i_++];
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      const char e = s_[i_++];
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'u': {
          std::uint32_t code = hex4();
          // Characters above 0xFFFF come as two escapes, ten bits in each: D83D DE00 gives 0x10000
          // + (0x3D << 10) + 0x200 = 0x1F600.
          if (code >= 0xD800 && code < 0xDC00 && s_.substr(i_, 2) == "\\u") {
            i_ += 2;
            const std::uint32_t low = hex4();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          utf8(code, out);
          break;
        }
        // Quotes, backslashes and slashes stand for themselves.
        default:
          out.push_back(e);
      }
    }
    ++i_;
    return out;
  }
  JsonValue value() {
    space();
    if (i_ >= s_.size()) fail("unexpected end");
    JsonValue v;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.type = JsonValue::Type::Object;
      // The empty object is settled here because the loop below needs at least one key.
      if (take('}')) return v;
      do {
        std::string key = string();
        if (!take(':')) fail("expected ':'");
        v.members.emplace_back(std::move(key), value());
      } while (take(','));
      if (!take('}')) fail("expected '}'");
    } else if (c == '[') {
      ++i_;
      v.type = JsonValue::Type::Array;
      if (take(']')) return v;
      do {
        v.items.push_back(value());
      } while (take(','));
      if (!take(']')) fail("expected ']'");
    } else if (c == '"') {
      v.type = JsonValue::Type::String;
      v.text = string();
    } else if (s_.substr(i_, 4) == "null") {
      i_ += 4;
    } else if (s_.substr(i_, 4) == "true") {
      i_ += 4;
      v.type = JsonValue::Type::Bool;
      v.boolean = true;
    } else if (s_.substr(i_, 5) == "false") {
      i_ += 5;
      v.type = JsonValue::Type::Bool;
    } else {
      std::size_t end = i_;
      while (end < s_.size() &&
             std::string_view("+-0123456789.eE").find(s_[end]) != std::string_view::npos)
        ++end;
      const std::string_view number = s_.substr(i_, end - i_);
      // The spelling decides the type, not the value: 12.0 and 1e3 are Float, 12 is Int.
      if (number.find_first_of(".eE") == std::string_view::npos) {
        v.type = JsonValue::Type::Int;
        const auto r = std::from_chars(number.data(), number.data() + number.size(), v.whole);
        v.whole_overflow = r.ec == std::errc::result_out_of_range;
      } else {
        v.type = JsonValue::Type::Float;
      }
      std::from_chars(number.data(), number.data() + number.size(), v.number);
      i_ = end;
    }
    return v;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace brae::test
