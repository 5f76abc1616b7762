// The message of a workbook refused for the memory its read would take, and
// the accounts of sheets read at once.
#include "xlsx/read_budget.hpp"

#include <chrono>

namespace brae::xlsx {
namespace {

constexpr std::chrono::seconds kLongestWaitForRoom{1};

}  // namespace

std::string ReadBudget::refusal(std::string_view where) const {
  return "es demasiado grande para leerlo: " + std::string(where) +
         ", sus celdas y textos ocuparían más de " + std::to_string(limit_ >> 20) +
         " MiB en memoria (el máximo de un libro).";
}

bool ReadBudget::take_for_sheet(std::uint64_t bytes) {
  if (!given_up_.load(std::memory_order_relaxed)) {
    if (bytes == 0) return true;
    if (sheets_->whole_.take_within_limit(bytes)) {
      used_.fetch_add(bytes, std::memory_order_relaxed);
      return true;
    }
    if (sheets_->take_beyond(*this, bytes)) return true;
  }
  refused_bytes_.store(bytes, std::memory_order_relaxed);
  refused_.store(true, std::memory_order_relaxed);
  return false;
}

SheetBudgets::SheetBudgets(ReadBudget& whole, std::size_t sheets,
                           std::function<void(std::size_t)> drop)
    : whole_(whole),
      drop_(std::move(drop)),
      states_(sheets, State::Pending),
      given_back_(sheets, false),
      before_head_(whole.used()) {
  accounts_.reserve(sheets);
  for (std::size_t s = 0; s < sheets; ++s)
    accounts_.push_back(std::unique_ptr<ReadBudget>(new ReadBudget(*this, s, whole.limit())));
}

bool SheetBudgets::take_beyond(ReadBudget& account, std::uint64_t bytes) {
  const std::uint64_t limit = whole_.limit();
  const std::size_t sheet = account.sheet_;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (account.given_up_.load(std::memory_order_relaxed)) return false;
    if (whole_.take_within_limit(bytes)) {
      account.used_.fetch_add(bytes, std::memory_order_relaxed);
      return true;
    }
    // A later sheet cannot tell yet: it is judged once the read is done.
    if (sheet != head_) return false;
    // The first sheet not read whole is judged as a read one after another
    // would judge it: what it holds after what the sheets before it hold. A
    // refusal there ends such a read, so the sheets after it are of no use.
    const std::uint64_t held = before_head_ + account.used();
    if (held > limit || bytes > limit - held) {
      give_up_from(sheet + 1);
      return false;
    }
    // The room is held by later sheets: take it back from the last of them in
    // workbook order, one at a time, until what they are giving back makes it.
    std::uint64_t coming_back = 0;
    std::size_t last_holding = states_.size();
    for (std::size_t later = sheet + 1; later < states_.size(); ++later) {
      if (given_back_[later] || accounts_[later]->used() == 0) continue;
      if (accounts_[later]->given_up_.load(std::memory_order_relaxed))
        coming_back += accounts_[later]->used();
      else
        last_holding = later;
    }
    if (whole_.used() - coming_back > limit - bytes) {
      if (last_holding == states_.size()) return false;  // nothing more to take back
      give_up(last_holding);
      continue;
    }
    // What is given back comes as those sheets end; a wait that long (a sheet
    // stuck behind another read's) leaves this one to be read again instead.
    if (room_.wait_for(lock, kLongestWaitForRoom) == std::cv_status::timeout) return false;
  }
}

void SheetBudgets::give_up(std::size_t sheet) {
  accounts_[sheet]->given_up_.store(true, std::memory_order_relaxed);
  if (states_[sheet] != State::Whole) return;  // a sheet being read gives back when it ends
  drop_(sheet);
  give_back(sheet);
  states_[sheet] = State::Ended;
}

void SheetBudgets::give_up_from(std::size_t first) {
  for (std::size_t sheet = first; sheet < states_.size(); ++sheet)
    give_up(sheet);
}

void SheetBudgets::give_back(std::size_t sheet) {
  if (given_back_[sheet]) return;
  given_back_[sheet] = true;
  whole_.used_.fetch_sub(accounts_[sheet]->used(), std::memory_order_relaxed);
}

void SheetBudgets::advance() {
  const std::uint64_t limit = whole_.limit();
  while (head_ < states_.size() && states_[head_] == State::Whole) {
    const std::uint64_t used = accounts_[head_]->used();
    // Read one after another, the sheet would have been refused: nothing after
    // it is of use.
    if (used > limit - before_head_) return give_up_from(head_ + 1);
    before_head_ += used;
    ++head_;
  }
  // A sheet still being read that took, before it came first, more than a
  // read one after another would have granted it is read again.
  if (head_ < states_.size() && states_[head_] == State::Pending &&
      accounts_[head_]->used() > limit - before_head_) {
    give_up_from(head_);
  }
}

bool SheetBudgets::read_whole(std::size_t sheet) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (accounts_[sheet]->given_up_.load(std::memory_order_relaxed)) return false;
    states_[sheet] = State::Whole;
    advance();
  }
  room_.notify_all();
  return true;
}

void SheetBudgets::ended(std::size_t sheet) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    give_back(sheet);
    states_[sheet] = State::Ended;
    const ReadBudget& account = *accounts_[sheet];
    // An error of the sheet's own ends a read one after another there at the latest.
    if (!account.refused() && !account.given_up_.load(std::memory_order_relaxed))
      give_up_from(sheet + 1);
  }
  room_.notify_all();
}

bool SheetBudgets::as_one_after_another(std::size_t sheet, std::uint64_t before) const {
  const ReadBudget& account = *accounts_[sheet];
  const std::uint64_t limit = whole_.limit();
  if (account.given_up_.load(std::memory_order_relaxed) || before > limit) return false;
  const std::uint64_t used = account.used();
  if (used > limit - before) return false;
  if (states_[sheet] == State::Whole) return true;
  if (account.refused()) return account.refused_bytes_.load() > limit - before - used;
  return states_[sheet] == State::Ended;
}

}  // namespace brae::xlsx
