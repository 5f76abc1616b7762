// The style table. Two built-in number formats (1 is "0", 4 is "#,##0.00") and
// one of our own; two fonts (regular and bold); the two fills every table
// starts with and the light one of the header; no border, a bottom one (header)
// and a right one (row names). The cellXfs follow CellStyle's order.
#include "xlsx/style_sheet.hpp"

namespace brae::xlsx {
namespace {

// Holds the fixed style table and turns a column's number format into the style its cells name.
// value_style gives a CellStyle, whose numeric value is the position of an xf in cellXfs, so the
// enum and the xf elements must keep the same order. Each xf in turn names its font, fill and
// border by position from zero: the header's fontId 1, fillId 2 and borderId 1 pick the second
// font, third fill and second border. Anything inserted before the end of a list shifts the later
// indices, and the list's count attribute has to follow.
constexpr std::string_view kStyleSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0###\"/></numFmts>"
    "<fonts count=\"2\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
    "</fonts>"
    "<fills count=\"3\">"
    "<fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDDEBF7\"/>"
    "<bgColor indexed=\"64\"/></patternFill></fill>"
    "</fills>"
    "<borders count=\"3\">"
    "<border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border><left/><right/><top/><bottom style=\"thin\"><color auto=\"1\"/></bottom>"
    "<diagonal/></border>"
    "<border><left/><right style=\"thin\"><color auto=\"1\"/></right><top/><bottom/>"
    "<diagonal/></border>"
    "</borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"6\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
    "applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" "
    "vertical=\"center\" wrapText=\"1\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"2\" xfId=\"0\" applyFont=\"1\" "
    "applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\"/>"
    "</xf>"
    "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"1\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

}  // namespace

// The two enums number their formats differently, so the value is mapped and not cast:
// NumberFormat::TwoDecimalsGrouped is 1, which as a CellStyle would be Header, while its style is
// 3, the fourth xf.
CellStyle value_style(NumberFormat format) noexcept {
  switch (format) {
    case NumberFormat::General:
      return CellStyle::Plain;
    case NumberFormat::TwoDecimalsGrouped:
      return CellStyle::TwoDecimalsGrouped;
    case NumberFormat::UpToFourDecimals:
      return CellStyle::UpToFourDecimals;
    case NumberFormat::Whole:
      return CellStyle::Whole;
  }
  // Reached just for a value outside the enumerators; with no default above, compilers can warn
  // about a format left out.
  return CellStyle::Plain;
}

std::string style_sheet_xml() {
  return std::string(kStyleSheet);
}

}  // namespace brae::xlsx
