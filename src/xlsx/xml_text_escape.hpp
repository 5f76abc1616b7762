// Texts written into worksheet XML so that they read back as they were.
//
// Element text: "&", "<" and ">" become entities; characters XML 1.0 cannot
// carry (control characters other than tab and newline, U+FFFE, U+FFFF) and the
// carriage return (which an XML reader would turn into a newline) become the
// file format's _xHHHH_ escapes; an "_" that starts a literal "_xHHHH_" becomes
// "_x005F_", so readers do not decode text that was never escaped.
// Attribute values (sheet names) escape quotes too; a character XML cannot carry
// has no form there and is refused by the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brae::xlsx {

//! The most bytes append_escaped_text writes for one byte of text: a control
//! character or a literal "_" becomes a seven-byte _xHHHH_ escape.
inline constexpr std::size_t kMostEscapedBytesPerByte = 7;
//! Appends the text as element content.
void append_escaped_text(std::string& out, std::string_view text);
//! True when leading or trailing white space needs xml:space="preserve".
bool needs_space_preserved(std::string_view text) noexcept;
//! Appends the text as an attribute value (between double quotes).
void append_escaped_attribute(std::string& out, std::string_view text);
//! True when the text holds a character no XML attribute can carry.
bool has_character_outside_xml(std::string_view text) noexcept;

}  // namespace brae::xlsx
