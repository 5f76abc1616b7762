// The multipart/form-data parser: a small state machine over a buffer that holds
// only what could still be the start of a boundary line, so memory beyond the
// fields and files themselves stays at a few bytes.
#include "shell/multipart.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "shell/header_text.hpp"

namespace brae::shell {
namespace {

constexpr std::size_t kMaxBoundaryBytes = 70;
constexpr std::size_t kMaxPaddingBytes = 256;
constexpr std::string_view kCrlf = "\r\n";

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which bytes of accented letters can be where char is
  // signed, hence the unsigned char parameter.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape that is cut short or not hexadecimal stays as written: "a%20b" becomes "a b", while
// "100%" and "%zz" come out unchanged.
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

//! Parameters of a header value "type; key=value; key="quoted value"".
//! Returns the leading type (lower case) and the parameters (keys lower case).
std::pair<std::string, std::map<std::string, std::string>> parse_parameters(
    std::string_view value) {
  std::map<std::string, std::string> parameters;
  std::size_t i = value.find(';');
  // Without a ';' `i` is npos, so substr takes the whole value as the type and the loop below does
  // not run.
  std::string type = lower(trim_blanks(value.substr(0, i)));
  while (i != std::string_view::npos && i < value.size()) {
    // Each round starts with `i` on a ';' and must leave it on the next one, or at npos to end the
    // loop.
    ++i;  // past ';'
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
      ++i;
    const std::size_t equals = value.find('=', i);
    // Text with no '=' after it ends the parsing; the parameters found so far are kept.
    if (equals == std::string_view::npos) break;
    const std::string key = lower(trim_blanks(value.substr(i, equals - i)));
    i = equals + 1;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
      ++i;
    std::string parameter;
    if (i < value.size() && value[i] == '"') {
      ++i;
      // Browsers write a quote inside a name as %22 and a backslash as itself
      // (a Windows path), so the quoted text is taken as it stands.
      while (i < value.size() && value[i] != '"')
        parameter += value[i++];
      if (i < value.size()) ++i;  // closing quote
      // The search starts after the closing quote, so a ';' inside the quotes stays part of the
      // value: name="a;b" gives a;b. Anything between the quote and the next ';' is dropped.
      i = value.find(';', i);
    } else {
      const std::size_t end = value.find(';', i);
      parameter =
          std::string(trim_blanks(value.substr(i, end == std::string_view::npos ? end : end - i)));
      i = end;
    }
    // emplace does not overwrite, so a repeated key keeps its first value.
    parameters.emplace(key, std::move(parameter));
  }
  return {std::move(type), std::move(parameters)};
}

}  // namespace

// An absent field and one posted empty both give an empty string.
std::string FormData::field(const std::string& name) const {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

// The pointer leads into this FormData's own map, so it is good only while the object and that
// entry exist.
const UploadedFile* FormData::file(const std::string& name) const {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second;
}

UploadedFile* FormData::file(const std::string& name) {
  return const_cast<UploadedFile*>(std::as_const(*this).file(name));
}

// The type and the keys are compared in lower case, but the boundary keeps its case because feed()
// searches for it byte by byte.
std::optional<std::string> multipart_boundary(std::string_view content_type) {
  const auto [type, parameters] = parse_parameters(content_type);
  if (type != "multipart/form-data") return std::nullopt;
  const auto boundary = parameters.find("boundary");
  if (boundary == parameters.end() || boundary->second.empty() ||
      boundary->second.size() > kMaxBoundaryBytes) {
    return std::nullopt;
  }
  return boundary->second;
}

// The delimiter includes the CRLF before the dashes, but the first boundary may stand at the very
// start of the body. Starting `pending_` with a CRLF lets the same search find it there. These two
// bytes do not count towards the body limit.
MultipartParser::MultipartParser(std::string boundary, MultipartLimits limits)
    : delimiter_("\r\n--" + boundary), limits_(limits), pending_(kCrlf) {}

// Failure is final: the form collected so far is dropped and feed() returns false from then on.
// The result is always false so that callers can write `return fail(...)`.
bool MultipartParser::fail(std::string why) {
  state_ = State::failed;
  error_ = std::move(why);
  form_ = {};
  pending_.clear();
  return false;
}

// A piece may end anywhere, even inside a delimiter. The loop runs the states until one needs more
// bytes than have arrived, which leaves `progress` false, and the rest waits in `pending_` for the
// next call. `rest` is a view into `pending_`, so the states only advance `consumed_`, and the
// buffer is cut after the loop.
bool MultipartParser::feed(std::string_view piece) {
  if (state_ == State::failed) return false;
  if (state_ == State::done) return true;  // the epilogue is ignored
  body_bytes_ += piece.size();
  if (body_bytes_ > limits_.max_body_bytes) return fail("el cuerpo supera el tamaño máximo");
  pending_.append(piece);

  bool progress = true;
  while (progress && state_ != State::done && state_ != State::failed) {
    progress = false;
    const std::string_view rest = std::string_view(pending_).substr(consumed_);
    switch (state_) {
      case State::preamble:
      case State::body: {
        const std::size_t found = rest.find(delimiter_);
        if (found != std::string_view::npos) {
          if (state_ == State::body && !append_body(rest.substr(0, found))) return false;
          if (state_ == State::body) close_part();
          consumed_ += found + delimiter_.size();
          state_ = State::after_boundary;
          progress = true;
        } else if (rest.size() >= delimiter_.size()) {
          // The last bytes could be the start of a delimiter, so one byte less than its length is
          // held back. For the boundary "X" the delimiter has 5 bytes: of 12 pending bytes, 8 go
          // to the body and 4 wait.
          const std::size_t safe = rest.size() - (delimiter_.size() - 1);
          if (state_ == State::body && !append_body(rest.substr(0, safe))) return false;
          consumed_ += safe;
        }
        break;
      }
      case State::after_boundary: {
        // Two bytes are needed to tell the closing "--" from the end of an ordinary boundary line.
        if (rest.size() < 2) break;
        if (rest.substr(0, 2) == "--") {
          state_ = State::done;
          break;
        }
        // The bound holds on the line itself, wherever the pieces end: without
        // its CRLF yet, the line can still end within the bound only while at
        // most one byte (a CR) lies past it.
        const std::size_t end = rest.find(kCrlf);
        if (end == std::string_view::npos) {
          // 257 bytes can still be 256 blanks and a CR whose LF is on its way; with 258 and no
          // CRLF, the line is certain to pass the bound.
          if (rest.size() > kMaxPaddingBytes + 1) return fail("línea de separación mal formada");
          break;
        }
        if (end > kMaxPaddingBytes || !trim_blanks(rest.substr(0, end)).empty()) {
          return fail("línea de separación mal formada");
        }
        consumed_ += end + kCrlf.size();
        state_ = State::headers;
        progress = true;
        break;
      }
      case State::headers: {
        std::size_t end = 0;
        std::size_t terminator = 0;
        // A CRLF right away means a part without headers. Its empty block still goes to
        // parse_part_headers, which refuses it for lack of a Content-Disposition.
        if (rest.substr(0, 2) == kCrlf) {
          terminator = kCrlf.size();
        } else {
          end = rest.find("\r\n\r\n");
          if (end == std::string_view::npos) {
            // As for the boundary line: the block may still end within the
            // bound while its terminator has not fully arrived.
            if (rest.size() > limits_.max_part_header_bytes + 3) {
              return fail("cabeceras de parte demasiado largas");
            }
            break;
          }
          terminator = 4;
        }
        // The check above covers only a block that is still incomplete; one that arrives whole in
        // a single piece is measured here.
        if (end > limits_.max_part_header_bytes) return fail("cabeceras de parte demasiado largas");
        if (!parse_part_headers(rest.substr(0, end))) return false;
        consumed_ += end + terminator;
        state_ = State::body;
        progress = true;
        break;
      }
      case State::done:
      case State::failed:
        break;
    }
  }
  // Erasing once per call moves the few remaining bytes a single time, however many parts the
  // piece held.
  pending_.erase(0, consumed_);
  consumed_ = 0;
  return state_ != State::failed;
}

bool MultipartParser::parse_part_headers(std::string_view block) {
  if (++parts_ > limits_.max_parts) return fail("demasiadas partes");
  part_name_.clear();
  part_is_file_ = false;
  part_ignored_ = true;
  part_file_ = {};
  part_text_.clear();

  bool has_disposition = false;
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find(kCrlf, start);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(start, end - start);
    start = end + kCrlf.size();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return fail("cabecera de parte mal formada");
    const std::string name = lower(trim_blanks(line.substr(0, colon)));
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    if (name == "content-disposition") {
      auto [type, parameters] = parse_parameters(value);
      if (type != "form-data") return fail("parte que no es form-data");
      has_disposition = true;
      const auto field_name = parameters.find("name");
      if (field_name != parameters.end()) {
        part_name_ = field_name->second;
        part_ignored_ = false;
      }
      const auto extended = parameters.find("filename*");
      const auto plain = parameters.find("filename");
      if (extended != parameters.end()) {
        const std::size_t quote = extended->second.find("''");
        part_file_.filename = percent_decode(
            quote == std::string::npos ? std::string_view(extended->second)
                                       : std::string_view(extended->second).substr(quote + 2));
        part_is_file_ = true;
      } else if (plain != parameters.end()) {
        part_file_.filename = plain->second;
        part_is_file_ = true;
      }
    } else if (name == "content-type") {
      part_file_.content_type = std::string(value);
    }
  }
  if (!has_disposition) return fail("parte sin Content-Disposition");
  // A repeated field keeps its first value, as the forms read only one.
  if (!part_ignored_ &&
      (part_is_file_ ? form_.files.count(part_name_) > 0 : form_.fields.count(part_name_) > 0)) {
    part_ignored_ = true;
  }
  const std::size_t arrived_before_data = body_bytes_ - (pending_.size() - consumed_);
  if (part_is_file_ && !part_ignored_ && limits_.declared_body_bytes > arrived_before_data) {
    part_file_.data.reserve(std::min(limits_.declared_body_bytes, limits_.max_body_bytes) -
                            arrived_before_data);
  }
  return true;
}

// May be called many times for one part, as its bytes arrive. Files have no limit of their own
// here, only that of the whole body; text is held to `max_field_bytes`, checked before the bytes
// are added.
bool MultipartParser::append_body(std::string_view bytes) {
  if (part_ignored_ || bytes.empty()) return true;
  if (part_is_file_) {
    part_file_.data.append(bytes);
    return true;
  }
  if (part_text_.size() + bytes.size() > limits_.max_field_bytes) {
    return fail("campo de texto demasiado largo");
  }
  part_text_.append(bytes);
  return true;
}

// Runs when the delimiter after a body is found, so a part cut off before it never enters the
// form.
void MultipartParser::close_part() {
  if (part_ignored_) return;
  if (part_is_file_) {
    form_.files.emplace(part_name_, std::move(part_file_));
  } else {
    form_.fields.emplace(part_name_, std::move(part_text_));
  }
  // The part's buffers have just been moved from; this keeps them unused until the next headers
  // reset them.
  part_ignored_ = true;
}

// True only once the closing "--" was read. A body that simply stops short gives false here
// although each feed() returned true, and no error text is set for it.
bool MultipartParser::finish() {
  return state_ == State::done;
}

}  // namespace brae::shell
