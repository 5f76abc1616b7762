// A text rule shared by the readers of HTTP headers (a request's head, the
// headers of each part of a multipart body): a header value, and the pieces of
// one, are read without the spaces and tabs around them.
#pragma once

#include <string_view>

namespace brae::shell {

//! `text` without the spaces and tabs at either end.
inline std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace brae::shell
