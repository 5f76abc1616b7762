// The end of a whole deflate stream, found to the bit, checked against zlib's
// own inflate (which tells how many bits of the last byte it left unused);
// pieces made continuable and laid end to end inflate to the texts in order;
// a damaged stream is never read past its end.
#include "xlsx/deflate_stream_end.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace brae::xlsx {
namespace {

std::string compressed(const std::string& text, int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  std::string out(libdeflate_deflate_compress_bound(compressor, text.size()), '\0');
  out.resize(
      libdeflate_deflate_compress(compressor, text.data(), text.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

struct Inflated {
  std::string text;
  bool complete = false;
  std::uint64_t end_bit = 0;  // where zlib found the stream's end
};

// Inflated block by block: after the final block's end code zlib tells the
// bits of the last byte it has not used, before it skips them.
Inflated inflate_raw(const std::string& stream, std::size_t expected_size) {
  Inflated result;
  result.text.resize(expected_size + 1);
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(result.text.data());
  z.avail_out = static_cast<uInt>(result.text.size());
  constexpr int kAfterFinalBlock = 64 | 128;
  while (inflate(&z, Z_BLOCK) == Z_OK) {
    if ((z.data_type & kAfterFinalBlock) == kAfterFinalBlock) {
      result.complete = true;
      result.end_bit = (stream.size() - z.avail_in) * 8 - (z.data_type & 7);
      break;
    }
  }
  result.text.resize(result.text.size() - z.avail_out);
  inflateEnd(&z);
  return result;
}

std::string sheet_rows(std::size_t rows) {
  std::string xml;
  for (std::size_t r = 1; r <= rows; ++r) {
    xml += "<row r=\"" + std::to_string(r) +
           "\"><c t=\"inlineStr\"><is><t>INVA</t></is></c><c><v>" +
           std::to_string(r * 7919 % 100003) + ".25</v></c><c s=\"3\"><v>" +
           std::to_string(r % 13) + "</v></c></row>";
  }
  return xml;
}

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

// Bytes drawn with falling odds over all 256 values: the rare ones get codes
// longer than the walk's tables, in the middle of the stream.
std::string skewed_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::geometric_distribution<int> value(0.05);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(value(random) % 256);
  return bytes;
}

struct Text {
  const char* what;
  std::string bytes;
};

std::vector<Text> texts() {
  return {{"empty", ""},
          {"one character", "a"},
          {"a short text (fixed codes)", "<c><v>1</v></c>"},
          {"rows of a sheet", sheet_rows(20'000)},
          {"random bytes (stored blocks)", random_bytes(200'000, 3)},
          {"rows then random bytes", sheet_rows(3'000) + random_bytes(70'000, 5)},
          {"one byte repeated", std::string(300'000, 'x')},
          {"skewed bytes (long codes)", skewed_bytes(100'000, 7)},
          {"rows with skewed bytes between",
           sheet_rows(500) + skewed_bytes(3'000, 9) + sheet_rows(700) + skewed_bytes(20, 11)}};
}

// Texts of every small size and of random sizes and mixtures, so that the
// stream's end falls at every place of the last eight bytes, where the walk
// stops loading eight bytes at once.
std::vector<std::string> many_texts() {
  std::vector<std::string> many;
  const std::string rows = sheet_rows(400);
  for (std::size_t size = 0; size <= 64; ++size)
    many.push_back(rows.substr(0, size));
  std::mt19937 random(13);
  for (int i = 0; i < 300; ++i) {
    const std::size_t size = random() % 6'000;
    switch (i % 3) {
      case 0:
        many.push_back(rows.substr(random() % 1'000, size));
        break;
      case 1:
        many.push_back(skewed_bytes(size, static_cast<unsigned>(i)));
        break;
      default:
        many.push_back(rows.substr(0, size / 2) + skewed_bytes(size / 2, static_cast<unsigned>(i)));
    }
  }
  return many;
}

TEST(DeflateStreamEnd, FindsTheEndZlibFindsAtEveryLevel) {
  for (const Text& text : texts()) {
    for (const int level : {1, 3, 4, 6, 12}) {
      SCOPED_TRACE(std::string(text.what) + ", nivel " + std::to_string(level));
      const std::string stream = compressed(text.bytes, level);
      const Inflated inflated = inflate_raw(stream, text.bytes.size());
      ASSERT_TRUE(inflated.complete);
      ASSERT_EQ(inflated.text, text.bytes);
      const auto end = find_deflate_stream_end(stream);
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(end->end_bit, inflated.end_bit);
      // The final flag is set where the walk says, and clearing it leaves a
      // stream that zlib no longer finds complete.
      ASSERT_LT(end->final_flag_bit, end->end_bit);
      EXPECT_TRUE((static_cast<unsigned char>(stream[end->final_flag_bit / 8]) >>
                   (end->final_flag_bit % 8)) &
                  1);
      std::string cleared = stream;
      cleared[end->final_flag_bit / 8] =
          static_cast<char>(static_cast<unsigned char>(cleared[end->final_flag_bit / 8]) &
                            ~(1u << (end->final_flag_bit % 8)));
      EXPECT_FALSE(inflate_raw(cleared, text.bytes.size()).complete);
    }
  }
}

TEST(DeflateStreamEnd, FindsTheEndZlibFindsWhereverTheStreamEnds) {
  for (const std::string& text : many_texts()) {
    for (const int level : {1, 6, 12}) {
      const std::string stream = compressed(text, level);
      const Inflated inflated = inflate_raw(stream, text.size());
      ASSERT_TRUE(inflated.complete);
      const auto end = find_deflate_stream_end(stream);
      ASSERT_TRUE(end.has_value()) << text.size() << " bytes, level " << level;
      EXPECT_EQ(end->end_bit, inflated.end_bit) << text.size() << " bytes, level " << level;
    }
  }
}

// Every single bit of short streams flipped: the walk may find an end or not,
// but it reads nothing past the stream (the suite runs under AddressSanitizer
// too) and any end it gives lies in the stream's last byte.
TEST(DeflateStreamEnd, ReadsNoFurtherThanADamagedStream) {
  for (const std::string& text :
       {sheet_rows(12), skewed_bytes(400, 17), random_bytes(100, 19), std::string("a")}) {
    const std::string stream = compressed(text, 6);
    for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
      std::string damaged = stream;
      damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
      // A copy of its own, so that a read past it is a read past the heap block.
      const std::unique_ptr<char[]> exact(new char[damaged.size()]);
      std::memcpy(exact.get(), damaged.data(), damaged.size());
      const auto end = find_deflate_stream_end(std::string_view(exact.get(), damaged.size()));
      if (!end) continue;
      EXPECT_LE(end->end_bit, damaged.size() * 8);
      EXPECT_GT(end->end_bit + 8, damaged.size() * 8);
      EXPECT_LT(end->final_flag_bit, end->end_bit);
    }
  }
}

TEST(DeflateStreamEnd, ContinuablePiecesInflateToTheTextsInOrder) {
  const std::vector<Text> pieces = texts();
  for (const int level : {1, 4, 9}) {
    SCOPED_TRACE("nivel " + std::to_string(level));
    std::string stream, expected;
    for (const Text& piece : pieces) {
      std::string part = compressed(piece.bytes, level);
      ASSERT_TRUE(make_stream_continuable(part)) << piece.what;
      stream += part;
      expected += piece.bytes;
    }
    const std::string last = sheet_rows(10);
    stream += compressed(last, level);
    expected += last;
    const Inflated inflated = inflate_raw(stream, expected.size());
    EXPECT_TRUE(inflated.complete);
    EXPECT_EQ(inflated.text, expected);
    EXPECT_EQ(inflated.end_bit, find_deflate_stream_end(stream)->end_bit);
  }
}

TEST(DeflateStreamEnd, GivesNothingForWhatIsNoWholeStream) {
  const std::string stream = compressed(sheet_rows(2'000), 4);
  std::string cut = stream.substr(0, stream.size() / 2);
  std::string longer = stream + '\0';
  std::string unfinished = stream;
  ASSERT_TRUE(make_stream_continuable(unfinished));  // no final block any more
  std::string reserved_type = "\x07";                // final block of the reserved type 3
  std::string bad_stored_length("\x01\x05\x00\x00\x00", 5);
  for (const std::string* bad : {&cut, &longer, &unfinished, &reserved_type, &bad_stored_length}) {
    std::string copy = *bad;
    EXPECT_FALSE(find_deflate_stream_end(*bad).has_value());
    EXPECT_FALSE(make_stream_continuable(copy));
    EXPECT_EQ(copy, *bad);
  }
}

}  // namespace
}  // namespace brae::xlsx
