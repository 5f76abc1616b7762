// Date and time cells. The tool's cells hold numbers and texts only, so a cell
// that the workbook shows as a date is read as the text of its date and time,
// "YYYY-MM-DD HH:MM:SS" (a time of day alone, a serial in [0, 1), as
// "HH:MM:SS"; microseconds appended when not zero), the way the date prints.
// Serials follow the 1900 system (with its fictitious 1900-02-29: serials below
// 60 are a day late) or the 1904 system, to the millisecond.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brae::xlsx {

//! The text of a date serial, or nothing when it lies outside years 1 to 9999.
std::optional<std::string> serial_date_text(double serial, bool date1904);

//! The text of an ISO 8601 date, time or date-time (cells of type "d"), or
//! nothing when it is none.
std::optional<std::string> iso_date_text(std::string_view iso);

//! True for a number format that shows a date or a time.
bool is_date_format(std::string_view code);
//! True for a built-in number format id that shows a date or a time.
bool is_date_format_id(int id);

}  // namespace brae::xlsx
