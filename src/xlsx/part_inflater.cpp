// Whole parts through libdeflate, larger ones streamed through ISA-L; both ways
// check the declared size and the CRC.
#include "xlsx/part_inflater.hpp"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "xlsx/limits.hpp"

namespace brae::xlsx {
namespace {

// The memory that whole parts hold at this moment, all reads of the process
// together.
class WholePartMemory {
 public:
  //! Waits until `bytes` fit beside what others hold (a part alone always fits;
  //! a thread that holds some already does not wait, for it would wait on itself).
  void take(std::uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
      return held_here_ != 0 || held_ == 0 || held_ + bytes <= kMaxWholeInflateBytes;
    });
    held_ += bytes;
    held_here_ += bytes;
  }
  void give_back(std::uint64_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ -= bytes;
      held_here_ -= bytes;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  static thread_local std::uint64_t held_here_;
};

thread_local std::uint64_t WholePartMemory::held_here_ = 0;

WholePartMemory& whole_part_memory() {
  static WholePartMemory memory;
  return memory;
}

std::uint32_t crc_of(std::uint32_t crc, const char* data, std::size_t size) {
  return libdeflate_crc32(crc, data, size);
}

}  // namespace

// Stored bytes handed to the inflater at a time: what a streamed part holds of them.
constexpr std::size_t kStoredPieceBytes = 1 << 20;

// A streamed part goes through ISA-L's inflater, more than twice as fast as
// zlib's on worksheet XML and, like it, one that takes its input a piece at a
// time.
struct PartInflater::Stream {
  inflate_state state{};
  std::vector<char> piece = std::vector<char>(kStoredPieceBytes);
  bool drained = false;  // every stored byte handed to the inflater
  bool damaged = false;  // the data met a fault, after the bytes given before it
  Stream() { isal_inflate_init(&state); }
};

bool PartInflater::inflates_whole(std::uint64_t declared, std::uint64_t ratio_cap) noexcept {
  return declared <= kMaxWholePartBytes && declared <= ratio_cap;
}

PartInflater::PartInflater(MappedBytes deflated, std::uint64_t declared, std::uint32_t crc)
    : stored_(std::move(deflated)), declared_(declared), crc_(crc), whole_(true) {}

PartInflater::PartInflater(StoredPieces stored, std::uint64_t declared, std::uint32_t crc)
    : pieces_(std::move(stored)), declared_(declared), crc_(crc), whole_(false) {}

PartInflater::~PartInflater() {
  buffer_ = MappedBytes();
  if (held_ != 0) whole_part_memory().give_back(held_);
}

void PartInflater::finish(std::uint64_t total) {
  ended_ = true;
  if (fault_ != InflateFault::None) return;
  if (total < declared_)
    fault_ = InflateFault::Shorter;
  else if (running_crc_ != crc_)
    fault_ = InflateFault::Crc;
}

void PartInflater::inflate_whole() {
  // The buffer is the declared size exactly: libdeflate never writes past it,
  // and reports data that would need more.
  whole_part_memory().take(declared_);
  held_ = declared_;
  inflated_ = true;
  buffer_ = MappedBytes(static_cast<std::size_t>(std::max<std::uint64_t>(declared_, 1)));
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  if (decompressor == nullptr) throw std::bad_alloc();
  std::size_t actual = 0;
  const libdeflate_result result = libdeflate_deflate_decompress(
      decompressor, stored_.data(), stored_.size(), buffer_.data(), declared_, &actual);
  libdeflate_free_decompressor(decompressor);
  stored_ = MappedBytes();
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    fault_ = InflateFault::Longer;
    ended_ = true;
    return;
  }
  if (result != LIBDEFLATE_SUCCESS) {
    fault_ = InflateFault::Damaged;
    ended_ = true;
    return;
  }
  buffer_size_ = actual;
  running_crc_ = crc_of(0, buffer_.data(), actual);
  finish(actual);
}

std::size_t PartInflater::read(char* out, std::size_t capacity) {
  if (whole_) {
    if (!inflated_ && !ended_) inflate_whole();
    if (fault_ != InflateFault::None) return 0;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(capacity, buffer_size_ - given_));
    if (n != 0) std::memcpy(out, buffer_.data() + given_, n);
    given_ += n;
    return n;
  }
  if (ended_) return 0;
  const std::size_t n = read_stream(out, capacity);
  running_crc_ = crc_of(running_crc_, out, n);
  given_ += n;
  if (given_ > declared_ && fault_ == InflateFault::None) fault_ = InflateFault::Longer;
  if (n == 0) finish(given_);
  return n;
}

std::size_t PartInflater::read_stream(char* out, std::size_t capacity) {
  // With no room the inflater could make no progress and the loop below none.
  if (capacity == 0) return 0;
  if (!stream_) stream_ = std::make_unique<Stream>();
  Stream& stream = *stream_;
  if (stream.damaged) {
    fault_ = InflateFault::Damaged;
    return 0;
  }
  inflate_state& z = stream.state;
  z.next_out = reinterpret_cast<std::uint8_t*>(out);
  z.avail_out = static_cast<std::uint32_t>(
      std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
  for (;;) {
    if (z.block_state == ISAL_BLOCK_FINISH) break;  // the data's last block ended
    if (z.avail_in == 0 && !stream.drained) {
      const std::size_t got = pieces_(stream.piece.data(), stream.piece.size());
      stream.drained = got == 0;
      z.next_in = reinterpret_cast<std::uint8_t*>(stream.piece.data());
      z.avail_in = static_cast<std::uint32_t>(got);
    }
    const int status = isal_inflate(&z);
    const std::size_t produced =
        static_cast<std::size_t>(reinterpret_cast<char*>(z.next_out) - out);
    // Not a valid deflate stream, or cut short (every stored byte taken, and
    // no last block): the bytes before the fault are given first.
    if (status < ISAL_DECOMP_OK || (z.block_state != ISAL_BLOCK_FINISH && z.avail_in == 0 &&
                                    stream.drained && z.avail_out != 0)) {
      stream.damaged = true;
      if (produced > 0) return produced;
      fault_ = InflateFault::Damaged;
      return 0;
    }
    if (produced > 0) return produced;
  }
  return static_cast<std::size_t>(reinterpret_cast<char*>(z.next_out) - out);
}

}  // namespace brae::xlsx
