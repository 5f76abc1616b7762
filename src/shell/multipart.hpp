// A streaming parser of multipart/form-data request bodies, fed piece by piece
// as the server reads them. It keeps text fields and the uploaded files (name
// as the browser sent it, media type, bytes) in memory; everything is bounded:
// the body size, the number of parts, the size of each part's header block and
// of each text field. A body that breaks the format or a bound is refused as a
// whole, never half-read.
//
// The parser sees the body as if it began with CRLF, so the opening boundary
// line is found like every later one ("\r\n--<boundary>"), whatever the size
// and split of the pieces it is given.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brae::shell {

struct UploadedFile {
  std::string filename;  //!< as the browser sent it; may be empty
  std::string content_type;
  std::string data;
};

struct FormData {
  std::map<std::string, std::string> fields;
  std::map<std::string, UploadedFile> files;

  //! The text of a field, empty when absent.
  std::string field(const std::string& name) const;
  //! The file of a field, nullptr when absent.
  const UploadedFile* file(const std::string& name) const;
  UploadedFile* file(const std::string& name);
};

struct MultipartLimits {
  std::size_t max_body_bytes;
  std::size_t max_parts = 32;
  std::size_t max_part_header_bytes = 8 * 1024;
  std::size_t max_field_bytes = 64 * 1024;
  //! The body's length as its request declares it (0 when unknown): a file
  //! part is given room for the rest of the body at once instead of growing
  //! (and copying itself) as its bytes arrive.
  std::size_t declared_body_bytes = 0;
};

//! The boundary of a "multipart/form-data; boundary=..." media type, or nothing
//! when the type is another or the boundary is missing or longer than 70 bytes.
std::optional<std::string> multipart_boundary(std::string_view content_type);

class MultipartParser {
 public:
  MultipartParser(std::string boundary, MultipartLimits limits);

  //! Takes the next piece of the body; false once the body is refused.
  bool feed(std::string_view piece);
  //! True when the body ended with its closing boundary and was not refused.
  bool finish();
  //! Why the body was refused (for the console), empty when it was not.
  const std::string& error() const { return error_; }
  FormData take() { return std::move(form_); }

 private:
  enum class State { preamble, after_boundary, headers, body, done, failed };

  bool fail(std::string why);
  bool parse_part_headers(std::string_view block);
  bool append_body(std::string_view bytes);
  void close_part();

  std::string delimiter_;  //!< "\r\n--" + boundary
  MultipartLimits limits_;
  State state_ = State::preamble;
  std::string pending_;
  std::size_t consumed_ = 0;  //!< bytes of pending_ already handled
  std::size_t body_bytes_ = 0;
  std::size_t parts_ = 0;
  std::string error_;
  FormData form_;

  std::string part_name_;
  bool part_is_file_ = false;
  bool part_ignored_ = false;
  UploadedFile part_file_;
  std::string part_text_;
};

}  // namespace brae::shell
