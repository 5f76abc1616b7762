// A worksheet's XML deflated on several threads: the XML is cut into blocks of
// rows, each generated and compressed on its own by libdeflate into a whole
// raw deflate stream, which every block but the last then turns into one that
// continues (deflate_stream_end.hpp; zlib ended by a sync flush where that
// fails), and the blocks are handed out in order, which concatenated form one
// valid deflate stream. A bounded window of blocks
// is in flight, so memory stays a few megabytes per thread whatever the sheet.
// The CRC-32 of the XML is combined from the blocks' in order. The threads are
// borrowed from the process's thread budget; when it has none free, the
// reader makes each block itself as it needs it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "table/thread_budget.hpp"
#include "xlsx/sheet_xml_writer.hpp"

namespace brae::xlsx {

class SheetDeflater {
 public:
  SheetDeflater(const SheetXmlWriter& xml, int level);
  SheetDeflater(const SheetDeflater&) = delete;
  SheetDeflater& operator=(const SheetDeflater&) = delete;
  ~SheetDeflater();

  //! Starts (again) from the first block; keeps the blocks made since
  //! start_ahead() when none has been read.
  void start();
  //! Starts making blocks before the reader comes for them (the sheet next in
  //! the archive, while the one before is written out), on at least one thread
  //! when the budget has one free.
  void start_ahead();
  //! Stops the threads; unread blocks are dropped.
  void stop() noexcept;
  //! Copies up to `capacity` next compressed bytes; 0 once all are given.
  //! Rethrows a failure of a thread.
  std::size_t read(char* out, std::size_t capacity);

  bool finished() const noexcept { return next_ == blocks_ && from_ == current_.size(); }
  std::uint32_t crc() const noexcept { return crc_; }
  std::uint64_t xml_bytes() const noexcept { return xml_bytes_; }

 private:
  struct Block {
    std::string compressed;
    std::uint32_t crc = 0;
    std::uint64_t xml_bytes = 0;
    bool ready = false;
  };

  void work() noexcept;
  void start_threads(std::size_t wanted);
  Block make_block(std::size_t index) const;
  //! The next block in order: from the threads, or made here when there are none.
  Block next_block();

  const SheetXmlWriter& xml_;
  const int level_;
  const std::size_t blocks_;
  std::vector<Block> window_;            // block b waits in slot b % size
  std::optional<BorrowedThreads> lent_;  // held from start() to stop()
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable block_ready_, slot_free_;
  std::size_t claimed_ = 0;  // blocks handed to threads
  std::size_t next_ = 0;     // next block to read
  bool stopping_ = false;
  bool ahead_ = false;  // started ahead, nothing read since
  std::exception_ptr failure_;

  std::string current_;  // the block being read
  std::size_t from_ = 0;
  std::uint32_t crc_ = 0;
  std::uint64_t xml_bytes_ = 0;
};

}  // namespace brae::xlsx
