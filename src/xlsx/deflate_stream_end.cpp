// A walk over the blocks of a raw deflate stream: stored blocks are skipped by
// their length, Huffman blocks decoded symbol by symbol through lookup tables
// indexed by the next bits of the stream (extra bits skipped, no data made).
// The walk of a compressed worksheet block takes about as long as compressing
// it, so the symbols are skipped the way a fast inflater reads them: a 64-bit
// bit buffer refilled without branches, and tables that give at once how many
// bits a literal, or a length with its extra bits, or a distance with its
// extra bits, takes. A code longer than the tables and the last bytes of the
// stream are read symbol by symbol with every check.
#include "xlsx/deflate_stream_end.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace brae::xlsx {
namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr std::size_t kLitLenSymbols = 288;
constexpr std::size_t kDistanceSymbols = 32;
constexpr std::array<std::uint8_t, 29> kLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint8_t, 30> kDistanceExtraBits = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                             4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                             9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Eight bytes from `bytes` as a number, the first byte lowest.
std::uint64_t load_little_endian(const unsigned char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

class BitCursor {
 public:
  explicit BitCursor(std::string_view bytes) noexcept
      : data_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(bytes.size()),
        total_bits_(static_cast<std::uint64_t>(bytes.size()) * 8) {}

  //! The next 57 bits or more, lowest first; zeros past the end.
  std::uint64_t peek() const noexcept {
    const std::size_t byte = static_cast<std::size_t>(position_ >> 3);
    std::uint64_t word = 0;
    if (byte + 8 <= size_) {
      word = load_little_endian(data_ + byte);
    } else {
      for (std::size_t i = size_; i > byte; --i)
        word = (word << 8) | data_[i - 1];
    }
    return word >> (position_ & 7);
  }
  std::uint32_t take(unsigned bits) noexcept {
    const auto value = static_cast<std::uint32_t>(peek() & ((std::uint64_t{1} << bits) - 1));
    position_ += bits;
    return value;
  }
  void skip(std::uint64_t bits) noexcept { position_ += bits; }
  void seek(std::uint64_t position) noexcept { position_ = position; }
  void align_to_byte() noexcept { position_ = (position_ + 7) & ~std::uint64_t{7}; }
  bool overrun() const noexcept { return position_ > total_bits_; }
  std::uint64_t position() const noexcept { return position_; }
  std::uint64_t total_bits() const noexcept { return total_bits_; }
  unsigned char byte_at(std::size_t i) const noexcept { return data_[i]; }
  const unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::uint64_t total_bits_;
  std::uint64_t position_ = 0;
};

// What the fast walk does with a code: the bits it takes in all (its own and
// its extra bits), << 8 | its kind. A symbol no stream may hold is left to
// the symbol-by-symbol reading (kSlow), which refuses it, as is a code longer
// than the tables.
enum SkipKind : std::uint16_t { kSlow = 0, kLiteral = 1, kMatch = 2, kEnd = 3 };

// Each symbol's kind and extra bits, to which a table adds the code's length.
constexpr std::array<std::uint16_t, kLitLenSymbols> kLiteralSkips = [] {
  std::array<std::uint16_t, kLitLenSymbols> skips{};
  for (std::size_t s = 0; s < 256; ++s)
    skips[s] = kLiteral << 8;
  skips[256] = kEnd << 8;
  for (std::size_t m = 0; m < kLengthExtraBits.size(); ++m)
    skips[257 + m] = static_cast<std::uint16_t>(kMatch << 8 | kLengthExtraBits[m]);
  return skips;
}();
constexpr std::array<std::uint16_t, kDistanceSymbols> kDistanceSkips = [] {
  std::array<std::uint16_t, kDistanceSymbols> skips{};
  for (std::size_t d = 0; d < kDistanceExtraBits.size(); ++d)
    skips[d] = static_cast<std::uint16_t>(kMatch << 8 | kDistanceExtraBits[d]);
  return skips;
}();

// A canonical Huffman code, decoded through a table indexed by the code's
// next kTableBits bits as they come in the stream: each entry is symbol << 4 |
// code length, 0 where a longer code starts (found then one bit at a time, as
// the code is canonical; such codes are the rare symbols) or no code is. Made
// with the symbols' skips, a second table gives the fast walk's entry of each
// index. The tables stay small, so making them for every block costs little.
class HuffmanTable {
 public:
  static constexpr unsigned kTableBits = 12;

  using Skips = std::array<std::uint16_t, std::size_t{1} << kTableBits>;

  //! False for a code that assigns more codes than its lengths allow. With
  //! `symbol_skips` (kLiteralSkips, kDistanceSkips), the skip table too.
  bool build(const std::uint8_t* lengths, std::size_t symbols,
             const std::uint16_t* symbol_skips = nullptr) {
    count_.fill(0);
    for (std::size_t s = 0; s < symbols; ++s)
      ++count_[lengths[s]];
    count_[0] = 0;
    int left = 1;
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
      left = left * 2 - static_cast<int>(count_[bits]);
      if (left < 0) return false;
    }
    // Symbols in code order: by length, then by symbol.
    std::array<unsigned, kMaxCodeBits + 2> offset{};
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits)
      offset[bits + 1] = offset[bits] + count_[bits];
    for (std::size_t s = 0; s < symbols; ++s) {
      if (lengths[s] != 0) sorted_[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    entries_.fill(0);
    if (symbol_skips != nullptr) skips_.fill(kSlow);
    unsigned code = 0;
    std::size_t index = 0;
    for (unsigned bits = 1; bits <= kTableBits; ++bits) {
      for (unsigned k = 0; k < count_[bits]; ++k, ++code, ++index) {
        const unsigned reversed = reverse(code, bits);
        const auto entry = static_cast<std::uint16_t>(sorted_[index] << 4 | bits);
        for (std::size_t i = reversed; i < entries_.size(); i += std::size_t{1} << bits)
          entries_[i] = entry;
        if (symbol_skips == nullptr) continue;
        const auto skip = static_cast<std::uint16_t>(symbol_skips[sorted_[index]] + bits);
        for (std::size_t i = reversed; i < skips_.size(); i += std::size_t{1} << bits)
          skips_[i] = skip;
      }
      code <<= 1;
    }
    return true;
  }

  //! The next symbol, or -1 where the bits are no code.
  int decode(BitCursor& cursor) const noexcept {
    const std::uint16_t entry = lookup(cursor.peek());
    if (entry == 0) return -1;
    cursor.skip(entry & 15);
    return entry >> 4;
  }
  //! The skip entry of each index, when built with the symbols' skips.
  const Skips& skips() const noexcept { return skips_; }
  //! The entry of the code the lowest of `bits` start with: symbol << 4 |
  //! length; 0 where they are no code.
  std::uint16_t lookup(std::uint64_t bits) const noexcept {
    const std::uint16_t entry = entries_[bits & ((1u << kTableBits) - 1)];
    return entry != 0 ? entry : long_code(bits);
  }

 private:
  // A code longer than the table, read bit by bit against the first code of
  // each length.
  std::uint16_t long_code(std::uint64_t bits) const noexcept {
    unsigned code = 0, first = 0, index = 0;
    for (unsigned length = 1; length <= kMaxCodeBits; ++length, bits >>= 1) {
      code |= static_cast<unsigned>(bits & 1);
      const unsigned count = count_[length];
      if (code - first < count) {
        return static_cast<std::uint16_t>(sorted_[index + code - first] << 4 | length);
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return 0;
  }

  static unsigned reverse(unsigned code, unsigned length) noexcept {
    unsigned out = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1)
      out = (out << 1) | (code & 1);
    return out;
  }

  std::array<unsigned, kMaxCodeBits + 1> count_{};
  std::array<std::uint16_t, kLitLenSymbols> sorted_{};
  std::array<std::uint16_t, std::size_t{1} << kTableBits> entries_{};
  Skips skips_{};
};

constexpr std::uint64_t kTableMask = (std::uint64_t{1} << HuffmanTable::kTableBits) - 1;

// One symbol with every check, from anywhere in the stream (past its end the
// cursor gives zeros, and the caller sees the overrun): 1 after the end code,
// 0 after a literal or a match, -1 on a bad code. 57 bits are enough for a
// length with its distance and both extra bits (48 at most).
int skip_symbol(BitCursor& cursor, const HuffmanTable& literals, const HuffmanTable& distances) {
  const std::uint64_t bits = cursor.peek();
  const std::uint16_t entry = literals.lookup(bits);
  if (entry == 0) return -1;
  const unsigned symbol = entry >> 4;
  unsigned used = entry & 15;
  if (symbol <= 256) {
    cursor.skip(used);
    return symbol == 256 ? 1 : 0;
  }
  const std::size_t match = symbol - 257;
  if (match >= kLengthExtraBits.size()) return -1;
  used += kLengthExtraBits[match];
  const std::uint16_t distance = distances.lookup(bits >> used);
  if (distance == 0 || (distance >> 4) >= kDistanceExtraBits.size()) return -1;
  cursor.skip(used + (distance & 15) + kDistanceExtraBits[distance >> 4]);
  return 0;
}

// Symbols skipped through the skip tables while eight bytes can be loaded at
// once and every code is in the tables. True once the end code is skipped;
// false where the symbol at the cursor is to be read with every check.
// After a refill the buffer holds at least 56 bits: three literals of the
// tables (12 bits at most each), or a length and its distance with their
// extra bits (12 + 5 + 12 + 13).
bool skip_fast(BitCursor& cursor, const HuffmanTable::Skips& literals,
               const HuffmanTable::Skips& distances) {
  // The cursor may already be past the end (a damaged header), checked here
  // before any pointer is made from it.
  if (cursor.size() < 8 || cursor.position() / 8 > cursor.size() - 8) return false;
  const unsigned char* const data = cursor.data();
  const unsigned char* const last_load = data + cursor.size() - 8;
  const unsigned char* in = data + cursor.position() / 8;
  std::uint64_t buffer = 0;
  unsigned held = 0;  // bits of the buffer not yet skipped
  const auto refill = [&] {
    buffer |= load_little_endian(in) << held;
    in += (63 - held) >> 3;
    held |= 56;
  };
  const auto position = [&] { return static_cast<std::uint64_t>(in - data) * 8 - held; };
  const auto take = [&](unsigned bits) {
    buffer >>= bits;
    held -= bits;
  };
  refill();
  take(static_cast<unsigned>(cursor.position() % 8));
  while (in <= last_load) {
    refill();
    std::uint16_t entry = literals[buffer & kTableMask];
    const unsigned kind = entry >> 8;
    if (kind == kLiteral) {
      take(entry & 255);
      entry = literals[buffer & kTableMask];
      if ((entry >> 8) == kLiteral) {
        take(entry & 255);
        entry = literals[buffer & kTableMask];
        if ((entry >> 8) == kLiteral) take(entry & 255);
      }
      continue;
    }
    if (kind == kMatch) {
      const unsigned length_bits = entry & 255;
      const std::uint16_t distance = distances[(buffer >> length_bits) & kTableMask];
      if ((distance >> 8) != kMatch) {
        cursor.seek(position());
        return false;
      }
      take(length_bits + (distance & 255));
      continue;
    }
    if (kind == kEnd) take(entry & 255);
    cursor.seek(position());
    return kind == kEnd;
  }
  cursor.seek(position());
  return false;
}

// Symbols of a Huffman block up to its end code; false on a bad code.
bool skip_huffman_data(BitCursor& cursor, const HuffmanTable& literals,
                       const HuffmanTable& distances) {
  for (;;) {
    if (skip_fast(cursor, literals.skips(), distances.skips())) return true;
    if (cursor.overrun()) return false;
    const int symbol = skip_symbol(cursor, literals, distances);
    if (symbol < 0) return false;
    if (symbol == 1) return !cursor.overrun();
  }
}

bool build_fixed_codes(HuffmanTable& literals, HuffmanTable& distances) {
  std::array<std::uint8_t, kLitLenSymbols> lengths{};
  for (std::size_t s = 0; s < kLitLenSymbols; ++s)
    lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  std::array<std::uint8_t, kDistanceSymbols> distance_lengths{};
  distance_lengths.fill(5);
  return literals.build(lengths.data(), lengths.size(), kLiteralSkips.data()) &&
         distances.build(distance_lengths.data(), distance_lengths.size(), kDistanceSkips.data());
}

bool read_dynamic_codes(BitCursor& cursor, HuffmanTable& literals, HuffmanTable& distances) {
  const std::size_t literal_count = cursor.take(5) + 257;
  const std::size_t distance_count = cursor.take(5) + 1;
  const std::size_t code_length_count = cursor.take(4) + 4;
  if (literal_count > 286 || distance_count > 30) return false;
  std::array<std::uint8_t, 19> code_length_lengths{};
  for (std::size_t i = 0; i < code_length_count; ++i)
    code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(cursor.take(3));
  HuffmanTable code_lengths;
  if (!code_lengths.build(code_length_lengths.data(), code_length_lengths.size())) return false;

  std::array<std::uint8_t, 286 + 30> lengths{};
  const std::size_t total = literal_count + distance_count;
  std::size_t i = 0;
  while (i < total) {
    const int symbol = code_lengths.decode(cursor);
    if (symbol < 0 || cursor.overrun()) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t value = 0;
    std::size_t repeat = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + cursor.take(2);
    } else if (symbol == 17) {
      repeat = 3 + cursor.take(3);
    } else {
      repeat = 11 + cursor.take(7);
    }
    if (i + repeat > total) return false;
    for (std::size_t k = 0; k < repeat; ++k)
      lengths[i++] = value;
  }
  if (lengths[256] == 0) return false;  // a block needs its end code
  return literals.build(lengths.data(), literal_count, kLiteralSkips.data()) &&
         distances.build(lengths.data() + literal_count, distance_count, kDistanceSkips.data());
}

}  // namespace

std::optional<DeflateStreamEnd> find_deflate_stream_end(std::string_view stream) {
  BitCursor cursor(stream);
  HuffmanTable literals, distances;
  for (;;) {
    const std::uint64_t block_start = cursor.position();
    const bool final = cursor.take(1) == 1;
    const std::uint32_t type = cursor.take(2);
    if (type == 0) {
      cursor.align_to_byte();
      const std::uint32_t length = cursor.take(16);
      const std::uint32_t complement = cursor.take(16);
      if ((length ^ 0xFFFFu) != complement) return std::nullopt;
      cursor.skip(std::uint64_t{length} * 8);
    } else if (type == 1 || type == 2) {
      const bool codes = type == 1 ? build_fixed_codes(literals, distances)
                                   : read_dynamic_codes(cursor, literals, distances);
      if (!codes || !skip_huffman_data(cursor, literals, distances)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (cursor.overrun()) return std::nullopt;
    if (!final) continue;
    const std::uint64_t end = cursor.position();
    // Every byte given belongs to the stream, and its last byte's bits after
    // the end are the zero padding.
    if (end + 8 <= cursor.total_bits()) return std::nullopt;
    if (end % 8 != 0 && (cursor.byte_at(stream.size() - 1) >> (end % 8)) != 0) return std::nullopt;
    return DeflateStreamEnd{block_start, end};
  }
}

bool make_stream_continuable(std::string& stream) {
  const std::optional<DeflateStreamEnd> end = find_deflate_stream_end(stream);
  if (!end) return false;
  stream[end->final_flag_bit / 8] =
      static_cast<char>(static_cast<unsigned char>(stream[end->final_flag_bit / 8]) &
                        ~(1u << (end->final_flag_bit % 8)));
  // The stored block's three header bits go into the zero padding when it
  // has room for them, else into a byte of their own; then its length 0 and
  // the complement of that length.
  const std::uint64_t free_bits = (8 - end->end_bit % 8) % 8;
  if (free_bits < 3) stream.push_back('\0');
  stream.append("\x00\x00\xff\xff", 4);
  return true;
}

}  // namespace brae::xlsx
