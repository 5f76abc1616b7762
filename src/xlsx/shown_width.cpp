// Characters shown: texts by their code points; General numbers in their
// shortest form, at most the eleven characters the General format shows; the
// other formats as they round and group.
#include "xlsx/shown_width.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace brae::xlsx {
namespace {

constexpr std::size_t kGeneralMaxCharacters = 11;
constexpr double kDefaultWidth = 8.43;
constexpr double kMaxWidth = 255;
//! Bold names and the cell's padding take a little more than their characters.
constexpr double kCharacterWidth = 1.1;
constexpr double kMargin = 2;

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::size_t general_characters(const Cell& cell) {
  char digits[32];
  const auto end = cell.is_int()
                       ? std::to_chars(digits, digits + sizeof digits, cell.as_int()).ptr
                       : std::to_chars(digits, digits + sizeof digits, cell.as_double()).ptr;
  return std::min(static_cast<std::size_t>(end - digits), kGeneralMaxCharacters);
}

//! Characters of the value printed with `decimals` decimals, trailing zeros
//! beyond `kept` decimals dropped, with a separator every three whole digits
//! when `grouped`.
std::size_t fixed_characters(double value, int decimals, int kept, bool grouped) {
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return kGeneralMaxCharacters;
  std::string_view shown(text, static_cast<std::size_t>(length));
  const std::size_t point = shown.find('.');
  if (point != std::string_view::npos) {
    while (shown.size() > point + 1 + static_cast<std::size_t>(kept) && shown.back() == '0')
      shown.remove_suffix(1);
  }
  const std::size_t sign = shown.front() == '-' ? 1 : 0;
  const std::size_t whole_digits = (point == std::string_view::npos ? shown.size() : point) - sign;
  const std::size_t separators = grouped && whole_digits > 0 ? (whole_digits - 1) / 3 : 0;
  return shown.size() + separators;
}

}  // namespace

std::size_t shown_characters(const Cell& cell, NumberFormat format) {
  if (cell.empty()) return 0;
  if (cell.is_text()) return code_points(cell.as_text());
  const double value = cell.is_int() ? static_cast<double>(cell.as_int()) : cell.as_double();
  if (!std::isfinite(value)) return 4;  // written as the text "inf" or "-inf"
  switch (format) {
    case NumberFormat::General:
      return general_characters(cell);
    case NumberFormat::TwoDecimalsGrouped:
      return fixed_characters(value, 2, 2, true);
    case NumberFormat::UpToFourDecimals:
      return fixed_characters(value, 4, 1, false);
    case NumberFormat::Whole:
      return fixed_characters(value, 0, 0, false);
  }
  return general_characters(cell);
}

std::vector<double> fitted_widths(const Table& table, const SheetLook& look) {
  std::vector<double> widths;
  widths.reserve(table.width());
  for (std::size_t c = 0; c < table.width(); ++c) {
    const NumberFormat format =
        c < look.columns.size() ? look.columns[c].format : NumberFormat::General;
    std::size_t widest = code_points(table.columns()[c]);
    for (const Cell& cell : table.column(c))
      widest = std::max(widest, shown_characters(cell, format));
    const double width = std::ceil(static_cast<double>(widest) * kCharacterWidth) + kMargin;
    widths.push_back(std::clamp(width, kDefaultWidth, kMaxWidth));
  }
  return widths;
}

}  // namespace brae::xlsx
