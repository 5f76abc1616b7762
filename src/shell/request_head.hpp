// The header block of one HTTP request, found as its bytes arrive: where it ends
// (the first empty line), whether it stays within the bounds of a head, and what
// it says of the body that follows. The connection loop reads a whole head
// before a worker sees the request, so a client that sends its headers slowly or
// without end costs a few kilobytes and no thread.
//
// The block ends where the HTTP reader of the workers ends it: at the first line
// that holds only CRLF. The body is "known" only when its length is certain
// (one well-formed Content-Length, or none on a method without a body); a
// chunked body, two lengths, or a POST without a length leave it unknown, and a
// connection whose body length is unknown is closed after its answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brae::shell {

//! The largest header block accepted, request line and empty line included.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
//! The most lines a header block may hold, request line and empty line included.
inline constexpr std::size_t kMaxHeadLines = 256;

class RequestHead {
 public:
  enum class State { incomplete, complete, too_large };

  //! Looks at the bytes received so far on a request, from its first byte;
  //! `received` must begin with the bytes given before. Scans only what is new.
  State scan(std::string_view received);

  //! The bytes of the block, its closing empty line included (once complete).
  std::size_t size() const { return size_; }
  //! Once complete: whether the body length is certain, and that length.
  bool body_known() const { return body_known_; }
  std::uint64_t body_length() const { return body_length_; }
  //! True when a body follows or may follow (its length is not zero).
  bool carries_body() const { return !body_known_ || body_length_ > 0; }

 private:
  void read_body_declaration(std::string_view block);

  std::size_t scanned_ = 0;     //!< bytes already looked at
  std::size_t line_start_ = 0;  //!< where the line being read began
  std::size_t lines_ = 0;
  std::size_t size_ = 0;
  State state_ = State::incomplete;
  bool body_known_ = true;
  std::uint64_t body_length_ = 0;
};

}  // namespace brae::shell
