// Blocks of worksheet XML generated and deflated by a pool of threads, read in
// order by the zip writer's callback.
#include "xlsx/sheet_deflater.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "table/error.hpp"
#include "xlsx/deflate_stream_end.hpp"

namespace brae::xlsx {
namespace {

constexpr std::size_t kMaxThreads = 8;
constexpr std::size_t kBlocksPerThread = 2;  // in flight, so no thread waits for the reader
constexpr int kRawDeflateWindowBits = -15;   // a raw stream: the zip entry frames it
constexpr int kMemoryLevel = 8;
// zlib's levels stop at 9; libdeflate's go on, slower for little more.
constexpr int kZlibMaxLevel = 9;

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const noexcept {
    libdeflate_free_compressor(compressor);
  }
};

// One compressor per thread and level, kept for the thread's life: making one
// takes its hash tables, too costly for every block.
libdeflate_compressor* thread_compressor(int level) {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
  thread_local int compressor_level = 0;
  if (!compressor || compressor_level != level) {
    compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    compressor_level = level;
  }
  return compressor.get();
}

// The block as zlib compresses it, ended by a sync flush: the way a block is
// made when the whole stream libdeflate made of it cannot be continued.
std::string zlib_sync_flushed(const std::string& text, int level) {
  z_stream z{};
  if (deflateInit2(&z, std::min(level, kZlibMaxLevel), Z_DEFLATED, kRawDeflateWindowBits,
                   kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  std::string compressed(deflateBound(&z, text.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_out = static_cast<uInt>(compressed.size());
  const int result = deflate(&z, Z_SYNC_FLUSH);
  const std::size_t produced = compressed.size() - z.avail_out;
  deflateEnd(&z);
  if (result != Z_OK || z.avail_in != 0) {
    throw Error("No se pudo comprimir una hoja del libro xlsx.");
  }
  compressed.resize(produced);
  return compressed;
}

}  // namespace

SheetDeflater::SheetDeflater(const SheetXmlWriter& xml, int level)
    : xml_(xml), level_(level), blocks_(xml.block_count()) {}

SheetDeflater::~SheetDeflater() {
  stop();
}

SheetDeflater::Block SheetDeflater::make_block(std::size_t index) const {
  std::string text;
  xml_.append_block(text, index);
  Block block;
  block.xml_bytes = text.size();
  block.crc = libdeflate_crc32(0, text.data(), text.size());
  const bool last = index + 1 == blocks_;
  libdeflate_compressor* compressor = thread_compressor(level_);
  const std::size_t bound = libdeflate_deflate_compress_bound(compressor, text.size());
  // Left uninitialised: only the bytes produced are touched and kept.
  const std::unique_ptr<char[]> output(new char[bound]);
  const std::size_t produced =
      libdeflate_deflate_compress(compressor, text.data(), text.size(), output.get(), bound);
  if (produced == 0) throw Error("No se pudo comprimir una hoja del libro xlsx.");
  block.compressed.assign(output.get(), produced);
  // Any block but the last must let the next one follow it.
  if (!last && !make_stream_continuable(block.compressed)) {
    block.compressed = zlib_sync_flushed(text, level_);
  }
  return block;
}

void SheetDeflater::work() noexcept {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      slot_free_.wait(lock, [&] {
        // A slot is free once its former block was read: with 16 slots and next_ at 5, block 20
        // may be claimed, but block 21 would land in slot 5, still owed to block 5.
        return stopping_ || claimed_ == blocks_ || claimed_ < next_ + window_.size();
      });
      if (stopping_ || claimed_ == blocks_) return;
      index = claimed_++;
    }
    try {
      Block block = make_block(index);
      std::lock_guard lock(mutex_);
      block.ready = true;
      window_[index % window_.size()] = std::move(block);
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    block_ready_.notify_all();
  }
}

void SheetDeflater::start() {
  if (ahead_) {
    ahead_ = false;
    return;
  }
  // No more threads than blocks; a sheet of one block is made by the reader
  // itself, which would only wait for a thread.
  start_threads(blocks_ > 1 ? std::min(kMaxThreads, blocks_) : 0);
}

void SheetDeflater::start_ahead() {
  if (ahead_) return;
  start_threads(std::min(kMaxThreads, blocks_));
  ahead_ = true;
}

void SheetDeflater::start_threads(std::size_t wanted) {
  stop();
  stopping_ = false;
  failure_ = nullptr;
  claimed_ = next_ = 0;
  current_.clear();
  from_ = 0;
  crc_ = 0;
  xml_bytes_ = 0;
  lent_.emplace(wanted);
  const std::size_t threads = lent_->count();
  window_.assign(std::max<std::size_t>(1, threads * kBlocksPerThread), Block{});
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {  // the blocks left to the others, or to the reader
      lent_->give_back_one();
    }
  }
}

void SheetDeflater::stop() noexcept {
  ahead_ = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  slot_free_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
  threads_.clear();
  lent_.reset();
}

SheetDeflater::Block SheetDeflater::next_block() {
  if (threads_.empty()) return make_block(next_++);
  Block block;
  {
    std::unique_lock lock(mutex_);
    Block& slot = window_[next_ % window_.size()];
    block_ready_.wait(lock, [&] { return slot.ready || failure_; });
    // A failure in a later block ends the read even when this block is ready.
    if (failure_) std::rethrow_exception(failure_);
    block = std::move(slot);
    slot = Block{};
    ++next_;
  }
  slot_free_.notify_all();
  return block;
}

std::size_t SheetDeflater::read(char* out, std::size_t capacity) {
  std::size_t copied = 0;
  while (copied < capacity) {
    if (from_ == current_.size()) {
      if (next_ == blocks_) break;
      Block block = next_block();
      // crc32_combine needs the length of the block's XML, not of its compressed bytes.
      crc_ = static_cast<std::uint32_t>(
          crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.xml_bytes)));
      xml_bytes_ += block.xml_bytes;
      current_ = std::move(block.compressed);
      from_ = 0;
      continue;
    }
    const std::size_t n = std::min(capacity - copied, current_.size() - from_);
    std::memcpy(out + copied, current_.data() + from_, n);
    from_ += n;
    copied += n;
  }
  return copied;
}

}  // namespace brae::xlsx
