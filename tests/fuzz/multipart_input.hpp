// The multipart body parser fed arbitrary bytes: the first byte picks the size
// of the pieces the body arrives in (as the server reads it off the socket),
// the rest is the body. Whatever the split, the outcome must be that of the
// body given whole: refused in both, or the same fields and files in both.
// An accepted body never holds more bytes than were sent.
#pragma once

#include <cstddef>
#include <string_view>

#include "fuzz/fuzz_check.hpp"
#include "shell/multipart.hpp"

namespace brae::fuzz {

inline constexpr std::string_view kBoundary = "----brae7MA4YWxkTrZu0gW";
inline constexpr shell::MultipartLimits kFuzzLimits{.max_body_bytes = 256 * 1024,
                                                    .max_parts = 8,
                                                    .max_part_header_bytes = 1024,
                                                    .max_field_bytes = 4096};

struct ParseOutcome {
  bool accepted = false;
  shell::FormData form;
};

inline ParseOutcome parse_in_pieces(std::string_view body, std::size_t piece) {
  shell::MultipartParser parser{std::string(kBoundary), kFuzzLimits};
  bool fed = true;
  for (std::size_t at = 0; at < body.size() && fed; at += piece) {
    fed = parser.feed(body.substr(at, piece));
  }
  ParseOutcome outcome;
  outcome.accepted = fed && parser.finish();
  if (outcome.accepted) outcome.form = parser.take();
  return outcome;
}

inline bool same_form(const shell::FormData& a, const shell::FormData& b) {
  if (a.fields != b.fields || a.files.size() != b.files.size()) return false;
  for (auto i = a.files.begin(), j = b.files.begin(); i != a.files.end(); ++i, ++j) {
    if (i->first != j->first || i->second.filename != j->second.filename ||
        i->second.content_type != j->second.content_type || i->second.data != j->second.data) {
      return false;
    }
  }
  return true;
}

inline void parse_body(std::string_view input) {
  if (input.empty()) return;
  const std::size_t piece = static_cast<unsigned char>(input.front()) % 97 + 1;
  const std::string_view body = input.substr(1);
  const ParseOutcome whole = parse_in_pieces(body, body.size() + 1);
  const ParseOutcome split = parse_in_pieces(body, piece);
  if (whole.accepted != split.accepted) {
    fault("el cuerpo se acepta o se rechaza según cómo llegue troceado", body.substr(0, 200));
  }
  if (!whole.accepted) return;
  if (!same_form(whole.form, split.form)) {
    fault("el cuerpo troceado da otros campos o archivos", body.substr(0, 200));
  }
  std::size_t held = 0;
  for (const auto& [name, text] : whole.form.fields)
    held += text.size();
  for (const auto& [name, file] : whole.form.files)
    held += file.data.size();
  if (held > body.size()) fault("el formulario guarda más bytes de los recibidos", "");
  (void)shell::multipart_boundary(body.substr(0, 200));
}

}  // namespace brae::fuzz
