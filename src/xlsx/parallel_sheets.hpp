// Reading the sheets of one workbook at once, each on a thread of its own
// borrowed from the process's thread budget (table/thread_budget.hpp), the
// largest parts first so that the last to end starts early.
//
// The outcome is that of reading them one after another in workbook order: the
// error raised is that of the first sheet in that order that fails, whatever
// the order in which the threads met theirs, and sheets after a failed one are
// not started. When the budget lends no thread, the sheets are read one after
// another on the calling thread, in workbook order, up to the first that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brae::xlsx {

//! Calls read(i) for each sheet i < sizes.size(); `sizes` are the parts'
//! inflated sizes. Every thread has ended when this returns or throws.
void read_sheets_at_once(const std::vector<std::uint64_t>& sizes,
                         const std::function<void(std::size_t)>& read);

}  // namespace brae::xlsx
