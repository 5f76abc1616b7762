// Reading the sheets of one workbook at once, each on a thread of its own
// borrowed from the process's thread budget (table/thread_budget.hpp), the
// largest parts first so that the last to end starts early.
//
// The outcome is that of reading them one after another in workbook order: the
// error raised is that of the first sheet in that order that fails, whatever
// the order in which the threads met theirs, and sheets after a failed one are
// not started. When the budget lends no thread, the sheets are read one after
// another on the calling thread, in workbook order, up to the first that fails;
// so are sheets that together declare less than kSheetsAtOnceFromBytes, whose
// threads would cost more than they save (a dozen sparse sheets of a few
// hundred bytes each, refused by the read's budget at the first of them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace brae::xlsx {

inline constexpr std::uint64_t kSheetsAtOnceFromBytes = 64ull << 10;

//! Calls read(i) for each sheet i < sizes.size(); `sizes` are the parts'
//! inflated sizes. Every thread has ended when this returns or throws. Returns
//! whether sheets were read at once (not in workbook order); `at_once`, when given, is
//! set to that before any error is rethrown.
bool read_sheets_at_once(const std::vector<std::uint64_t>& sizes,
                         const std::function<void(std::size_t)>& read, bool* at_once = nullptr);

}  // namespace brae::xlsx
