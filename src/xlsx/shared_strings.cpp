// Reading sharedStrings.xml with expat.
#include "xlsx/shared_strings.hpp"

#include <string>

#include "xlsx/cell_text.hpp"
#include "xlsx/limits.hpp"
#include "xlsx/xml_part.hpp"

namespace brae::xlsx {
namespace {

class SharedStringsReader : public XmlHandler {
 public:
  explicit SharedStringsReader(ZipPackage& package, std::string_view part)
      : package_(package), part_(part) {}
  void start(std::string_view name, const XmlAttributes&) override {
    if (name == "si") {
      if (strings.size() >= kMaxSharedStrings) {
        package_.fail("tiene demasiadas cadenas compartidas en la parte " + in_quotes(part_) +
                      " (el máximo es " + std::to_string(kMaxSharedStrings) + ").");
      }
      in_item_ = true;
      text_.clear();
    } else if (name == "rPh") {
      ++phonetic_depth_;
    } else if (name == "t" && in_item_ && phonetic_depth_ == 0) {
      in_text_ = true;
    }
  }
  void end(std::string_view name) override {
    if (name == "t") {
      in_text_ = false;
    } else if (name == "rPh") {
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name == "si" && in_item_) {
      in_item_ = false;
      if (has_escape(text_)) {
        std::string plain;
        append_unescaped(text_, plain);
        strings.emplace_back(plain);
      } else {
        strings.emplace_back(text_);
      }
    }
  }
  void text(std::string_view chars) override {
    if (in_text_) text_.append(chars);
  }
  std::vector<Cell> strings;

 private:
  ZipPackage& package_;
  std::string part_;
  bool in_item_ = false;
  bool in_text_ = false;
  int phonetic_depth_ = 0;
  std::string text_;
};

}  // namespace

std::vector<Cell> read_shared_strings(ZipPackage& package, std::string_view part) {
  SharedStringsReader reader(package, part);
  parse_xml_part(package, part, reader);
  return std::move(reader.strings);
}

}  // namespace brae::xlsx
