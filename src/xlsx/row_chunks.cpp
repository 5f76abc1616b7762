// Cutting a part into row chunks, the threads that scan them ahead, and the
// checks before the sheet's builder takes one in.
#include "xlsx/row_chunks.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "table/thread_budget.hpp"
#include "xlsx/sheet_builder.hpp"

namespace brae::xlsx {
namespace {

// A chunk of 1 MiB holds about 2,000 rows of an inventory sheet and takes
// 2 ms to scan: enough to repay handing it to a thread, and few of them are
// held at once.
std::atomic<std::uint64_t> chunks_from_bytes{32ull << 20};
std::atomic<std::size_t> chunk_bytes{1u << 20};
std::atomic<std::uint64_t> chunks_taken_in{0};
// Scanning keeps up with the inflater with about three threads besides the
// sheet's own, which cuts the chunks and takes them in.
constexpr std::size_t kMostHelpers = 3;
// A chunk grows until it holds a row's end, up to this many times its size
// (and at least kMostGrowthBytes, for the first chunk's start of the part);
// past that the sheet's scanner reads the rest alone.
constexpr std::size_t kMostGrowth = 16;
constexpr std::size_t kMostGrowthBytes = 1u << 20;
constexpr std::string_view kRowEnd = "</row>";
// A cell of an inventory sheet takes about 20 bytes of XML.
constexpr std::size_t kXmlBytesPerCell = 16;
// The window of a chunk's scanner: a chunk is in memory already, and a small
// window is not worth keeping for the next.
constexpr std::size_t kChunkWindowBytes = 64u << 10;

// Thrown by a scan ahead that cannot go on: the chunk is left to the sheet's scanner.
struct Abandoned {};

struct Chunk {
  std::vector<char> bytes;
  bool last = false;
  enum class State : std::uint8_t { Waiting, Scanning, Scanned } state = State::Waiting;
  // The scan ahead: usable when it met no fault and ended where a chunk must.
  bool usable = false;
  bool between_tokens = false;
  std::vector<std::uint64_t> open_tags;
  SheetBuilder::Position end;
  std::uint32_t first_row = 0;
  std::vector<SheetBuilder::SetAside> aside;
  std::string aside_texts;
};

// The bytes of one chunk, then a pause (or the end of the part, for the last).
class ChunkInput final : public ScanInput {
 public:
  explicit ChunkInput(const Chunk& chunk) : chunk_(chunk) {}
  std::size_t read(char* out, std::size_t capacity) override {
    const std::size_t n = std::min(capacity, chunk_.bytes.size() - given_);
    std::memcpy(out, chunk_.bytes.data() + given_, n);
    given_ += n;
    return n;
  }
  bool paused() const override { return !chunk_.last; }
  std::uint64_t size_hint() const override {
    return std::min<std::uint64_t>(chunk_.bytes.size(), kChunkWindowBytes);
  }

 private:
  const Chunk& chunk_;
  std::size_t given_ = 0;
};

// What the sheet's scanner reads: bytes handed to it, then a pause, or the
// rest of the part (or the fault that stopped the cutting).
class SheetInput final : public ScanInput {
 public:
  explicit SheetInput(ReadAhead& inflated) : inflated_(inflated) {}
  void give(std::vector<char> bytes) {
    if (!bytes.empty()) pending_.push_back(std::move(bytes));
  }
  //! After the bytes given: a pause, or (false) the rest of the part.
  void pause_after(bool pause) { pause_ = pause; }
  //! After the bytes given: this fault instead of the rest of the part.
  void fail_after(std::exception_ptr failure) { failure_ = std::move(failure); }

  std::size_t read(char* out, std::size_t capacity) override {
    while (!pending_.empty()) {
      const std::vector<char>& front = pending_.front();
      if (given_ < front.size()) {
        const std::size_t n = std::min(capacity, front.size() - given_);
        std::memcpy(out, front.data() + given_, n);
        given_ += n;
        return n;
      }
      pending_.pop_front();
      given_ = 0;
    }
    if (pause_) return 0;
    if (failure_) std::rethrow_exception(failure_);
    return inflated_.read(out, capacity);
  }
  bool paused() const override { return pause_; }
  std::uint64_t size_hint() const override { return inflated_.size_hint(); }

 private:
  ReadAhead& inflated_;
  std::deque<std::vector<char>> pending_;
  std::size_t given_ = 0;
  bool pause_ = false;
  std::exception_ptr failure_;
};

// Cuts the inflated part into chunks ending just after a "</row>".
class RowCutter {
 public:
  RowCutter(ReadAhead& inflated, std::size_t bytes) : inflated_(inflated), bytes_(bytes) {}

  //! The next chunk into `out` (its memory reused); false, leaving the bytes
  //! read in tail(), when no row end comes soon enough or the part fails to
  //! inflate (failure() then holds the fault, to raise after those bytes).
  bool next(std::vector<char>& out, bool& last) {
    out.assign(tail_.begin(), tail_.end());
    tail_.clear();
    for (std::size_t want = bytes_;; want *= 2) {
      std::size_t have = out.size();
      out.resize(std::max(want, have));
      bool ended = false;
      try {
        while (have < want) {
          const std::size_t got = inflated_.read(out.data() + have, want - have);
          if (got == 0) {
            ended = true;
            break;
          }
          have += got;
        }
      } catch (...) {
        failure_ = std::current_exception();
        out.resize(have);
        tail_.swap(out);
        return false;
      }
      out.resize(have);
      if (ended) {
        last = true;
        return true;
      }
      const std::string_view view(out.data(), have);
      const std::size_t at = view.rfind(kRowEnd);
      if (at != std::string_view::npos) {
        const std::size_t cut = at + kRowEnd.size();
        tail_.assign(out.begin() + static_cast<std::ptrdiff_t>(cut), out.end());
        out.resize(cut);
        last = false;
        return true;
      }
      if (want >= std::max(bytes_ * kMostGrowth, kMostGrowthBytes)) {
        tail_.swap(out);
        out.clear();
        return false;
      }
    }
  }
  std::vector<char> take_tail() { return std::move(tail_); }
  std::exception_ptr failure() const { return failure_; }

 private:
  ReadAhead& inflated_;
  const std::size_t bytes_;
  std::vector<char> tail_;
  std::exception_ptr failure_;
};

class ChunkedScan {
 public:
  ChunkedScan(ReadAhead& inflated, SheetBuilder& builder, const std::string& sheet,
              const SheetSources& sources, const ScanFailure& fail)
      : builder_(builder),
        sheet_(sheet),
        sources_(sources),
        input_(inflated),
        scanner_(input_, fail),
        cutter_(inflated, chunk_bytes.load()),
        chunk_bytes_(chunk_bytes.load()) {}
  ChunkedScan(const ChunkedScan&) = delete;
  ChunkedScan& operator=(const ChunkedScan&) = delete;
  ~ChunkedScan() { stop_helpers(); }

  void run();

 private:
  void go_on_alone();
  bool fits(const Chunk& chunk) const;
  void scan_ahead(Chunk& chunk) const;
  Chunk* first_waiting();  // with mutex_ held
  void help();
  void borrow_helper();
  void stop_helpers();

  SheetBuilder& builder_;
  const std::string& sheet_;
  const SheetSources& sources_;
  SheetInput input_;
  SheetScanner scanner_;
  RowCutter cutter_;
  const std::size_t chunk_bytes_;
  // Where every chunk after the first starts.
  std::vector<std::uint64_t> open_tags_;
  SheetBuilder::Position start_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Chunk>> chunks_;  // cut and not yet taken in, in order
  bool stopping_ = false;
  std::vector<std::unique_ptr<BorrowedThreads>> leases_;
  std::vector<std::thread> helpers_;
  std::vector<std::vector<char>> spare_bytes_;
  std::vector<std::vector<SheetBuilder::SetAside>> spare_aside_;
  std::vector<std::string> spare_texts_;
};

void ChunkedScan::run() {
  auto first = std::make_unique<Chunk>();
  if (!cutter_.next(first->bytes, first->last)) return go_on_alone();
  input_.give(std::move(first->bytes));
  input_.pause_after(!first->last);
  if (scanner_.run(builder_)) return;
  start_ = builder_.position();
  if (!scanner_.paused_between_tokens() || !SheetBuilder::between_rows(start_)) {
    return go_on_alone();
  }
  open_tags_ = scanner_.open_tags();

  bool cutting = true;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!chunks_.empty() && chunks_.front()->state == Chunk::State::Scanned) {
      Chunk& front = *chunks_.front();
      lock.unlock();
      if (!fits(front)) return go_on_alone();
      builder_.take_in(front.aside, front.aside_texts);
      chunks_taken_in.fetch_add(1, std::memory_order_relaxed);
      if (front.last) return;
      builder_.move_to(front.end);
      lock.lock();
      spare_bytes_.push_back(std::move(front.bytes));
      spare_aside_.push_back(std::move(front.aside));
      spare_texts_.push_back(std::move(front.aside_texts));
      spare_texts_.back().clear();
      chunks_.pop_front();
      continue;
    }
    // Chunks are cut ahead only for threads that scan them: without any, the
    // sheet's thread scans one while the next is cut.
    if (cutting && chunks_.size() < std::min(kRowChunksAhead, 2 + helpers_.size())) {
      lock.unlock();
      auto chunk = std::make_unique<Chunk>();
      if (!spare_bytes_.empty()) {
        chunk->bytes = std::move(spare_bytes_.back());
        spare_bytes_.pop_back();
      }
      // The memory of a chunk's cells is taken here, not on the thread that
      // scans it, so that it goes back where the sheet's other memory does.
      if (!spare_aside_.empty()) {
        chunk->aside = std::move(spare_aside_.back());
        spare_aside_.pop_back();
        chunk->aside_texts = std::move(spare_texts_.back());
        spare_texts_.pop_back();
      } else {
        chunk->aside.reserve(chunk_bytes_ / kXmlBytesPerCell);
        chunk->aside_texts.reserve(chunk_bytes_ / 4);
      }
      const bool cut = cutter_.next(chunk->bytes, chunk->last);
      lock.lock();
      cutting = cut && !chunk->last;
      if (cut) {
        chunks_.push_back(std::move(chunk));
        changed_.notify_all();
        borrow_helper();
      }
      continue;
    }
    if (chunks_.empty()) {
      lock.unlock();
      return go_on_alone();  // the cutting stopped before the end of the part
    }
    if (Chunk* waiting = first_waiting()) {
      waiting->state = Chunk::State::Scanning;
      lock.unlock();
      scan_ahead(*waiting);
      lock.lock();
      waiting->state = Chunk::State::Scanned;
      continue;
    }
    changed_.wait(lock, [this] { return chunks_.front()->state == Chunk::State::Scanned; });
  }
}

// The sheet's scanner reads on from the last chunk taken in: the chunks not
// taken in, what the cutter holds, then the rest of the part.
void ChunkedScan::go_on_alone() {
  stop_helpers();
  for (const auto& chunk : chunks_)
    input_.give(std::move(chunk->bytes));
  chunks_.clear();
  input_.give(cutter_.take_tail());
  if (cutter_.failure()) input_.fail_after(cutter_.failure());
  input_.pause_after(false);
  scanner_.run(builder_);
}

bool ChunkedScan::fits(const Chunk& chunk) const {
  if (!chunk.usable) return false;
  if (chunk.first_row == 0) return chunk.last && chunk.aside.empty();  // no row: the part's end
  if (chunk.first_row <= builder_.position().row_number) return false;
  if (chunk.last) return true;
  return chunk.between_tokens && chunk.open_tags == open_tags_ &&
         SheetBuilder::between_rows(chunk.end);
}

void ChunkedScan::scan_ahead(Chunk& chunk) const {
  const ScanFailure abandon = [](const std::string&) { throw Abandoned{}; };
  try {
    ChunkInput input(chunk);
    SheetBuilder ahead(sheet_, sources_, abandon, abandon);
    ahead.set_aside(chunk.aside, chunk.aside_texts, start_);
    SheetScanner scanner(input, abandon, open_tags_);
    const bool ended = scanner.run(ahead);
    chunk.usable = ended == chunk.last;
    chunk.between_tokens = scanner.paused_between_tokens();
    chunk.open_tags = scanner.open_tags();
    chunk.end = ahead.position();
    chunk.first_row = ahead.first_row();
  } catch (...) {
    // Any fault, even of memory, is the sheet's scanner's to meet, in its turn.
    chunk.usable = false;
    chunk.aside.clear();
    chunk.aside_texts.clear();
  }
}

Chunk* ChunkedScan::first_waiting() {
  for (const auto& chunk : chunks_) {
    if (chunk->state == Chunk::State::Waiting) return chunk.get();
  }
  return nullptr;
}

void ChunkedScan::help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Chunk* chunk = nullptr;
    changed_.wait(lock, [&] { return stopping_ || (chunk = first_waiting()) != nullptr; });
    if (stopping_) return;
    chunk->state = Chunk::State::Scanning;
    lock.unlock();
    scan_ahead(*chunk);
    lock.lock();
    chunk->state = Chunk::State::Scanned;
    changed_.notify_all();
  }
}

// With mutex_ held. A thread is borrowed while chunks wait, when one is free.
void ChunkedScan::borrow_helper() {
  if (helpers_.size() >= kMostHelpers || first_waiting() == nullptr) return;
  auto lease = std::make_unique<BorrowedThreads>(1);
  if (lease->count() == 0) return;
  try {
    helpers_.emplace_back([this] { help(); });
  } catch (const std::system_error&) {
    return;
  }
  leases_.push_back(std::move(lease));
}

void ChunkedScan::stop_helpers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_)
    helper.join();
  helpers_.clear();
  leases_.clear();
}

}  // namespace

std::uint64_t row_chunks_from_bytes() noexcept {
  return chunks_from_bytes.load();
}

void scan_in_row_chunks(ReadAhead& inflated, SheetBuilder& builder, const std::string& sheet,
                        const SheetSources& sources, const ScanFailure& fail) {
  ChunkedScan scan(inflated, builder, sheet, sources, fail);
  scan.run();
}

RowChunkSizes::RowChunkSizes(std::uint64_t from_bytes, std::size_t bytes) noexcept
    : taken_in_before_(chunks_taken_in.load()),
      from_bytes_(chunks_from_bytes.exchange(from_bytes)),
      chunk_bytes_(chunk_bytes.exchange(std::max<std::size_t>(bytes, 1))) {}

std::size_t RowChunkSizes::taken_in() const noexcept {
  return static_cast<std::size_t>(chunks_taken_in.load() - taken_in_before_);
}

RowChunkSizes::~RowChunkSizes() {
  chunks_from_bytes.store(from_bytes_);
  chunk_bytes.store(chunk_bytes_);
}

}  // namespace brae::xlsx
