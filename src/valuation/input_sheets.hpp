// The inventory's sheets as a valuation run gets them, by place in the sheet
// order (reference::format_inv()): all there from the start when the run is
// given a workbook, or one by one as the read of the inventory settles them,
// in that order, while the run already values those that have come. A run
// that owns them drops each once its rule has run, and hands on the sheets it
// passes through rather than copying them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "table/workbook.hpp"

namespace brae::valuation {

//! Thrown to the run's work that waits for a sheet that never comes: the read
//! of the inventory failed, and its failure is the run's.
struct SheetNeverCame {};

class InputSheets {
 public:
  //! The sheets of a workbook the run only reads.
  explicit InputSheets(const Workbook& dfs);
  //! Sheets the run owns, all to come by arrive(), in their order.
  explicit InputSheets(std::string file_name);
  InputSheets(const InputSheets&) = delete;
  InputSheets& operator=(const InputSheets&) = delete;

  const std::string& file_name() const noexcept { return file_name_; }
  std::size_t size() const noexcept { return came_.size(); }

  //! The sheet at `place`, come.
  void arrive(std::size_t place, Table table);
  //! No more sheets come; a sheet that has not come fails as its look-up in
  //! `lacking` does, when given.
  void all_came(const Workbook* lacking = nullptr);
  //! The sheet at `place`, once it has come. A workbook that lacks it fails
  //! as its own look-up does; a read that ends before it throws SheetNeverCame.
  const Table& sheet(std::size_t place) const;
  //! The sheet as read, for a sheet passed through: the run's last use of it.
  Table pass_on(std::size_t place);
  //! Drops a sheet whose rule has run, and says how much memory that freed.
  //! Sheets are dropped one per thread at once: each is its own table.
  std::size_t release(std::size_t place);

 private:
  std::string file_name_;
  std::vector<const Table*> borrowed_;
  std::vector<std::optional<Table>> owned_;
  std::vector<bool> came_;
  const Workbook* lacking_ = nullptr;
  bool ended_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable coming_;
};

}  // namespace brae::valuation
