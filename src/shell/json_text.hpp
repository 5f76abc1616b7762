// Pieces of JSON text: strings that are always valid UTF-8 and numbers that
// read back as the same double.
#pragma once

#include <string>
#include <string_view>

namespace brae::shell {

//! Appends `text` as a JSON string: quotes, backslashes and control bytes
//! escaped, bytes that are not UTF-8 as U+FFFD.
void append_json_string(std::string_view text, std::string& out);

//! Appends the shortest decimal that reads back as `value`. JSON has no
//! infinite or undefined numbers: those are written as null.
void append_json_number(double value, std::string& out);

}  // namespace brae::shell
