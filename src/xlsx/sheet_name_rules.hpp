// What a worksheet name may be in an xlsx file: 1 to 31 characters, none of
// [ ] : * ? / \, not starting or ending with an apostrophe, not "History"
// (reserved by the spreadsheet program), and unique in the workbook ignoring
// case. A name that breaks a rule is an Error naming it and the rule.
#pragma once

#include <string>
#include <vector>

namespace brae::xlsx {

inline constexpr std::size_t kMaxSheetNameLength = 31;

void check_sheet_names(const std::vector<std::string>& names);

//! Length in UTF-16 units, as the spreadsheet program counts characters.
std::size_t utf16_length(std::string_view text) noexcept;

}  // namespace brae::xlsx
