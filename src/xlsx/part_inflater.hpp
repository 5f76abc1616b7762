// Inflating one deflated part from its bytes as the zip holds them, apart from
// the zip so that parts of one workbook can be inflated on several threads at
// once.
//
// A deflated part no larger than kMaxWholePartBytes (limits.hpp), nor than its
// inflate ratio allows, is taken out of the zip first and inflated in one call of libdeflate into a
// buffer of exactly its declared size, about twice as fast as zlib: a part whose data hold more
// than it declares stops at the end of the buffer and is refused, never written past it. A larger
// part is inflated by ISA-L as it is read, its stored bytes pulled from the zip a piece at a time
// (a sheet of 400 MiB is 80 MiB as stored, which would otherwise be held while it is read). Whole
// parts of all the reads of the process together hold at most kMaxWholeInflateBytes at
// a time: a part that would go beyond waits until others are done, so that which of the two ways a
// part takes depends on its declared size alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "xlsx/mapped_bytes.hpp"

namespace brae::xlsx {

//! What is wrong with a part's data, found while inflating it.
enum class InflateFault : std::uint8_t {
  None,
  Damaged,  // not a valid deflate stream, or cut short
  Longer,   // more bytes than the part declares
  Shorter,  // fewer bytes than the part declares
  Crc,      // the bytes do not match the part's CRC
};

class PartInflater {
 public:
  //! Fills up to `capacity` bytes with the next stored bytes of the part; 0 at
  //! their end. Reports a fault by throwing.
  using StoredPieces = std::function<std::size_t(char* out, std::size_t capacity)>;

  //! True when a part of `declared` bytes, which may inflate to `ratio_cap`
  //! bytes at most, is inflated in one call: it is then given whole.
  static bool inflates_whole(std::uint64_t declared, std::uint64_t ratio_cap) noexcept;

  //! A part inflated whole (inflates_whole()) from `deflated`, its bytes as
  //! the zip holds them. `declared` and `crc` as the zip's directory gives them.
  PartInflater(MappedBytes deflated, std::uint64_t declared, std::uint32_t crc);
  //! A part inflated as it is read, its stored bytes pulled from `stored`.
  PartInflater(StoredPieces stored, std::uint64_t declared, std::uint32_t crc);
  PartInflater(const PartInflater&) = delete;
  PartInflater& operator=(const PartInflater&) = delete;
  ~PartInflater();

  //! Fills up to `capacity` bytes; 0 at the end of the part or at a fault,
  //! which fault() then tells. More bytes than declared are given out before
  //! the fault Longer, as a stream shows them.
  std::size_t read(char* out, std::size_t capacity);
  InflateFault fault() const noexcept { return fault_; }
  //! True when the part is inflated in one call.
  bool whole() const noexcept { return whole_; }

 private:
  void inflate_whole();
  std::size_t read_stream(char* out, std::size_t capacity);
  void finish(std::uint64_t total);

  struct Stream;
  MappedBytes stored_;   // a whole part's, until it is inflated
  StoredPieces pieces_;  // a streamed part's
  std::uint64_t declared_;
  std::uint32_t crc_;
  bool whole_;
  InflateFault fault_ = InflateFault::None;
  bool ended_ = false;
  std::uint32_t running_crc_ = 0;
  std::uint64_t given_ = 0;
  // A whole part: its bytes, and the memory it holds of the process's share.
  MappedBytes buffer_;
  bool inflated_ = false;
  std::uint64_t buffer_size_ = 0;
  std::uint64_t held_ = 0;
  std::unique_ptr<Stream> stream_;
};

}  // namespace brae::xlsx
