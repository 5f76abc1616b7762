// Date serials and ISO dates as date texts; date number formats.
#include "xlsx/excel_dates.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace brae::xlsx {
namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, so that the year within the 400-year era stays in 0 to
  // 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March, from the pattern of 31 and 30 day months: for 1 May the month index is 2
  // and (153 * 2 + 2) / 5 = 61, the length of March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of the day of the era before dividing by 365; otherwise the last days
  // of an era would land in a later year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the March start: January and February go back to the next civil year.
  y += m <= 2;
}

// Expects milliseconds within one day; callers split off whole days first.
std::string time_text(std::int64_t millis_of_day) {
  const auto h = millis_of_day / 3'600'000;
  const auto mi = millis_of_day / 60'000 % 60;
  const auto s = millis_of_day / 1000 % 60;
  const auto ms = millis_of_day % 1000;
  char buffer[32];
  if (ms == 0) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(h),
                  static_cast<int>(mi), static_cast<int>(s));
  } else {
    // Milliseconds are scaled to six digits, so 250 ms prints as ".250000".
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%06d", static_cast<int>(h),
                  static_cast<int>(mi), static_cast<int>(s), static_cast<int>(ms * 1000));
  }
  return buffer;
}

std::string date_time_text(std::int64_t y, unsigned m, unsigned d, std::int64_t millis_of_day) {
  // Holds ten characters and the terminator, which is enough because both callers pass years of at
  // most four digits.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(y), m, d);
  return std::string(buffer) + " " + time_text(millis_of_day);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Needs exactly `count` digits. On failure the index may already have moved, so callers give up
// instead of trying another form.
bool read_digits(std::string_view text, std::size_t& i, std::size_t count, int& out) {
  out = 0;
  for (std::size_t k = 0; k < count; ++k, ++i) {
    if (i >= text.size() || !is_digit(text[i])) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// hh:mm[:ss[.fff]] at text[i]; the milliseconds of the day.
bool read_time(std::string_view text, std::size_t& i, std::int64_t& millis) {
  int h = 0, mi = 0, s = 0;
  if (!read_digits(text, i, 2, h) || i >= text.size() || text[i++] != ':' ||
      !read_digits(text, i, 2, mi)) {
    return false;
  }
  double fraction = 0;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (!read_digits(text, i, 2, s)) return false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
      // Each digit weighs a tenth of the one before, for any number of digits: ".25" adds 0.2 and
      // 0.05, which makes 250 ms.
      double scale = 0.1;
      for (++i; i < text.size() && is_digit(text[i]); ++i, scale /= 10) {
        fraction += (text[i] - '0') * scale;
      }
    }
  }
  if (h > 23 || mi > 59 || s > 59) return false;
  millis = ((h * 60 + mi) * 60 + s) * std::int64_t{1000} +
           static_cast<std::int64_t>(std::nearbyint(fraction * 1000));
  return true;
}

}  // namespace

std::optional<std::string> serial_date_text(double serial, bool date1904) {
  // The bound lies beyond year 9999 and keeps the later conversions to integers in range.
  if (!std::isfinite(serial) || std::fabs(serial) > 4.0e6) return std::nullopt;
  // Rounding down keeps the fraction non-negative for negative serials: -0.25 is day -1 at 18:00.
  double day = std::floor(serial);
  const double fraction = serial - day;
  std::int64_t millis = static_cast<std::int64_t>(std::nearbyint(fraction * kMillisPerDay));
  // A fraction that rounds up to a full day is no time of day any more and goes on as a date:
  // 0.9999999999 becomes midnight of the next day.
  if (serial >= 0 && serial < 1 && millis < kMillisPerDay) return time_text(millis);
  // Serial 1 becomes day 2 after 1899-12-30, which is 1900-01-01; serial 61 needs no shift and
  // gives 1900-03-01.
  if (!date1904 && serial > 0 && serial < 60) day += 1;  // the fictitious 1900-02-29
  const std::int64_t epoch = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
  // The division adds a day when rounding filled the whole day, and the remainder below then
  // restarts at midnight. Example: 45000.5 gives 2023-03-15 12:00:00.
  std::int64_t days = epoch + static_cast<std::int64_t>(day) + millis / kMillisPerDay;
  millis %= kMillisPerDay;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(days, y, m, d);
  if (y < 1 || y > 9999) return std::nullopt;
  return date_time_text(y, m, d, millis);
}

std::optional<std::string> iso_date_text(std::string_view iso) {
  std::size_t i = 0;
  std::int64_t millis = 0;
  // A colon at the third place tells a time from a date, which has a digit of its year there.
  if (iso.size() >= 5 && iso[2] == ':') {
    if (!read_time(iso, i, millis)) return std::nullopt;
    return time_text(millis);
  }
  int y = 0, m = 0, d = 0;
  if (!read_digits(iso, i, 4, y) || i >= iso.size() || iso[i++] != '-' ||
      !read_digits(iso, i, 2, m) || i >= iso.size() || iso[i++] != '-' ||
      !read_digits(iso, i, 2, d)) {
    return std::nullopt;
  }
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // Without a time part the milliseconds stay 0, so "2024-05-06" reads as "2024-05-06 00:00:00".
  if (i < iso.size() && (iso[i] == 'T' || iso[i] == ' ')) {
    ++i;
    if (!read_time(iso, i, millis)) return std::nullopt;
  }
  return date_time_text(y, static_cast<unsigned>(m), static_cast<unsigned>(d), millis);
}

bool is_date_format_id(int id) {
  return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// A format shows a date or time when its first section, without quoted
// literals and bracketed parts other than [h], [m], [s] (colours, locales),
// holds one of d, m, h, y, s not escaped by a backslash.
bool is_date_format(std::string_view code) {
  code = code.substr(0, code.find(';'));
  std::string kept;
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      // A quote that is not closed hides nothing: the rest is kept and searched for letters.
      if (close == std::string_view::npos) {
        kept.append(code.substr(i));
        break;
      }
      i = close + 1;
      continue;
    }
    if (c == '[') {
      const auto close = code.find(']', i + 1);
      // An unclosed bracket gives an empty text here, so it is kept below as an ordinary
      // character.
      const std::string_view inside =
          close == std::string_view::npos ? "" : code.substr(i + 1, close - i - 1);
      const bool elapsed = inside == "h" || inside == "hh" || inside == "m" || inside == "mm" ||
                           inside == "s" || inside == "ss";
      // "[Red]0.00" is reduced to "0.00" and is no date format, though "Red" holds a d; "[h]:mm"
      // is kept whole.
      if (close != std::string_view::npos && !elapsed) {
        i = close + 1;
        continue;
      }
    }
    kept.push_back(c);
    ++i;
  }
  for (std::size_t i = 1; i < kept.size(); ++i) {
    const char c = kept[i];
    const bool letter = c == 'd' || c == 'm' || c == 'h' || c == 'y' || c == 's' || c == 'D' ||
                        c == 'M' || c == 'H' || c == 'Y' || c == 'S';
    if (letter && kept[i - 1] != '\\') return true;
  }
  return false;
}

}  // namespace brae::xlsx
