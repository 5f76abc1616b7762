// Reading the date styles of styles.xml with expat.
#include "xlsx/cell_styles.hpp"

#include <charconv>
#include <string>
#include <unordered_map>

#include "xlsx/excel_dates.hpp"
#include "xlsx/limits.hpp"
#include "xlsx/xml_part.hpp"

namespace brae::xlsx {
namespace {

// Reads leading digits after skipping spaces, which from_chars does not skip itself: " 14" gives
// 14. Null, non-numeric or overflowing text gives 0.
int to_int(const char* text) {
  if (text == nullptr) return 0;
  int value = 0;
  std::string_view s(text);
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  std::from_chars(s.data(), s.data() + s.size(), value);
  return value;
}

class StylesReader : public XmlHandler {
 public:
  StylesReader(ZipPackage& package, std::string_view part) : package_(package), part_(part) {}
  void start(std::string_view name, const XmlAttributes& a) override {
    // Checked at each element before anything is stored, so custom formats and cell formats
    // together cannot grow past the limit.
    if (custom_.size() + xf_formats_.size() >= kMaxCellStyles) {
      package_.fail("tiene demasiados estilos de celda en la parte " + in_quotes(part_) +
                    " (el máximo es " + std::to_string(kMaxCellStyles) + ").");
    }
    if (name == "numFmt") {
      const char* code = a.get("formatCode");
      // A repeated id keeps the last code.
      if (code != nullptr) custom_[to_int(a.get("numFmtId"))] = code;
    } else if (name == "cellXfs") {
      // An xf element also occurs under cellStyleXfs; only those inside cellXfs are numbered by
      // the cells' style index, so others must not be pushed.
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      xf_formats_.push_back(to_int(a.get("numFmtId")));
    }
  }
  void end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  // Entry i answers for the i-th xf of cellXfs. Called after parsing, when all custom codes are
  // known.
  DateStyles flags() const {
    DateStyles out;
    out.reserve(xf_formats_.size());
    for (int id : xf_formats_) {
      // A code defined in the workbook wins over the built-in meaning of the same id.
      const auto custom = custom_.find(id);
      if (custom != custom_.end()) {
        out.push_back(is_date_format(custom->second));
      } else {
        out.push_back(is_date_format_id(id));
      }
    }
    return out;
  }

 private:
  ZipPackage& package_;
  std::string part_;
  std::unordered_map<int, std::string> custom_;
  std::vector<int> xf_formats_;
  bool in_cell_xfs_ = false;
};

}  // namespace

DateStyles read_date_styles(ZipPackage& package, std::string_view part) {
  StylesReader reader(package, part);
  parse_xml_part(package, part, reader);
  return reader.flags();
}

}  // namespace brae::xlsx
