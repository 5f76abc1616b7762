// Where a complete raw deflate stream ends, to the bit, and where its final
// block begins. A compressor that only makes whole streams (it sets the final
// flag on its last block and pads the last byte with zeros) gives pieces that
// cannot simply be laid end to end; knowing these two positions, the final
// flag can be cleared and the piece ended on a byte boundary by an empty
// stored block, as a sync flush would end it, so that pieces compressed apart
// form one stream.
//
// The stream is walked block by block, decoding its Huffman codes without
// producing the data. Anything that is not a well-formed stream using every
// byte given (a damaged code, a stream ending early or before the last byte,
// padding bits that are not zero) gives nothing, so a caller can fall back to
// another way of compressing the piece.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brae::xlsx {

struct DeflateStreamEnd {
  //! Bit (from the first byte's lowest) of the final block's final flag.
  std::uint64_t final_flag_bit = 0;
  //! Bit just after the final block's end code.
  std::uint64_t end_bit = 0;
};

std::optional<DeflateStreamEnd> find_deflate_stream_end(std::string_view stream);

//! Turns a whole stream into a piece that another stream may follow: the final
//! flag cleared, then an empty stored block from the end bit on. False, and
//! the stream unchanged, when its end cannot be found.
bool make_stream_continuable(std::string& stream);

}  // namespace brae::xlsx
