// How the texts and numbers written in a workbook's XML become cell values:
// the _xHHHH_ escapes the file format uses for characters XML cannot carry,
// the missing-value markers that read as empty, and the numbers of <v>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "table/cell.hpp"

namespace brae::xlsx {

//! Replaces each _xHHHH_ escape by its character (UTF-16 pairs joined); "_x005F_"
//! is a literal underscore. Appends to `out`.
void append_unescaped(std::string_view text, std::string& out);
inline bool has_escape(std::string_view text) {
  return text.find("_x") != std::string_view::npos;
}

//! True for the texts that read as the empty value: "", "#N/A", "NA", "null"...
bool is_missing_marker(std::string_view text) noexcept;

//! The number written in a <v> (surrounding spaces allowed): a whole value that
//! fits 64 bits is a whole number, any other a fraction. Nothing when the text
//! is no finite number.
std::optional<Cell> parse_number(std::string_view text) noexcept;

//! Appends the UTF-8 form of a code point.
void append_utf8(char32_t code, std::string& out);

}  // namespace brae::xlsx
