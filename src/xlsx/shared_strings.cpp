// Reading sharedStrings.xml with expat.
#include "xlsx/shared_strings.hpp"

#include <algorithm>
#include <string>

#include "xlsx/cell_text.hpp"
#include "xlsx/limits.hpp"
#include "xlsx/xml_part.hpp"

namespace brae::xlsx {
namespace {

// Gathers the text of each si item from the parser's calls and keeps it as one cell. start() opens
// an item and decides whether a t counts, text() appends to text_ while in_text_ holds, and end()
// decodes the result and stores it through keep(). The position in strings is the index that sheet
// cells refer to, so an item with no text is kept too. Growth is taken from the budget before it
// is allocated, and package_ reports a refusal.
class SharedStringsReader : public XmlHandler {
 public:
  SharedStringsReader(ZipPackage& package, std::string_view part, ReadBudget& budget)
      : package_(package), part_(part), budget_(budget) {}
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
        keep(plain);
      } else {
        keep(text_);
      }
    }
  }
  void text(std::string_view chars) override {
    if (!in_text_) return;
    // The item's text is gathered in one buffer, kept at its largest size for
    // the whole part: its growth counts too.
    if (text_.size() + chars.size() > text_.capacity()) {
      // With 1000 bytes of room, 900 used and 200 arriving, room becomes max(1100, 2000) = 2000
      // and 1000 more are taken.
      const std::size_t room = std::max(text_.size() + chars.size(), text_.capacity() * 2);
      if (!budget_.take(room - text_.capacity())) refuse();
      text_.reserve(room);
    }
    text_.append(chars);
  }
  std::vector<Cell> strings;

 private:
  // The table grows by doubling: the new room is taken from the budget first.
  void keep(std::string_view text) {
    if (strings.size() == strings.capacity()) {
      // The first growth makes room for 1024 cells and later ones double it: 2048, 4096 and so on.
      const std::size_t room = std::max<std::size_t>(1024, strings.capacity() * 2);
      if (!budget_.take((room - strings.capacity()) * sizeof(Cell))) refuse();
      strings.reserve(room);
    }
    // Counts the decoded length, since that is what the cell holds.
    if (!budget_.take_text(text.size())) refuse();
    strings.emplace_back(text);
  }
  [[noreturn]] void refuse() const {
    package_.fail(budget_.refusal("con las cadenas compartidas de la parte " + in_quotes(part_)));
  }

  ZipPackage& package_;
  std::string part_;
  ReadBudget& budget_;
  bool in_item_ = false;
  bool in_text_ = false;
  int phonetic_depth_ = 0;
  std::string text_;
};

}  // namespace

std::vector<Cell> read_shared_strings(ZipPackage& package, std::string_view part,
                                      ReadBudget& budget) {
  SharedStringsReader reader(package, part, budget);
  parse_xml_part(package, part, reader);
  // strings is a member, which a plain return would copy; the move avoids that.
  return std::move(reader.strings);
}

}  // namespace brae::xlsx
