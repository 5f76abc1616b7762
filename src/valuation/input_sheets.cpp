// The inventory's sheets as a valuation run gets them; see input_sheets.hpp.
#include "valuation/input_sheets.hpp"

#include <utility>

#include "reference/parameters.hpp"
#include "valuation/freed_memory.hpp"

namespace brae::valuation {

InputSheets::InputSheets(const Workbook& dfs) : InputSheets(dfs.file_name()) {
  const std::vector<std::string>& sheets = reference::format_inv();
  for (std::size_t place = 0; place < sheets.size(); ++place) {
    if (dfs.has(sheets[place])) {
      borrowed_[place] = &dfs.sheet(sheets[place]);
      came_[place] = true;
    }
  }
  all_came(&dfs);
}

InputSheets::InputSheets(std::string file_name)
    : file_name_(std::move(file_name)),
      borrowed_(reference::format_inv().size()),
      owned_(borrowed_.size()),
      came_(borrowed_.size(), false) {}

void InputSheets::arrive(std::size_t place, Table table) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    owned_[place] = std::move(table);
    came_[place] = true;
  }
  coming_.notify_all();
}

void InputSheets::all_came(const Workbook* lacking) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    lacking_ = lacking;
    ended_ = true;
  }
  coming_.notify_all();
}

const Table& InputSheets::sheet(std::size_t place) const {
  std::unique_lock<std::mutex> lock(mutex_);
  coming_.wait(lock, [&] { return came_[place] || ended_; });
  if (!came_[place]) {
    if (lacking_ != nullptr) lacking_->sheet(reference::format_inv()[place]);
    throw SheetNeverCame{};
  }
  return borrowed_[place] != nullptr ? *borrowed_[place] : *owned_[place];
}

Table InputSheets::pass_on(std::size_t place) {
  const Table& table = sheet(place);
  return borrowed_[place] != nullptr ? table : std::move(*owned_[place]);
}

std::size_t InputSheets::release(std::size_t place) {
  if (borrowed_[place] != nullptr || !owned_[place]) return 0;
  const std::size_t bytes = cell_bytes(*owned_[place]);
  *owned_[place] = Table();
  return bytes;
}

}  // namespace brae::valuation
