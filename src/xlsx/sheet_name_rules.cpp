// Validation of worksheet names before anything is written.
#include "xlsx/sheet_name_rules.hpp"

#include <set>

#include "table/error.hpp"

namespace brae::xlsx {
namespace {

// Checks the names in list order and throws at the first one that breaks a rule. ascii_folded()
// lowers A to Z and leaves the bytes of accented letters as they are; its result serves both the
// reserved-name test and the search for repeats. Length is counted in UTF-16 units worked out from
// the UTF-8 bytes, not in bytes.
std::string ascii_folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Expects UTF-8. "año" is 4 bytes and gives 3; a 4-byte emoji gives 2, one for its lead byte and
// one more because that byte is 0xF0 or above.
std::size_t utf16_length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte starts a character
    if (c >= 0xF0) ++units;           // beyond the BMP: a surrogate pair
  }
  return units;
}

void check_sheet_names(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string shown = "El nombre de hoja \"" + name + "\"";
    // Tested first, because front() and back() below need a character.
    if (name.empty())
      throw Error("Una hoja no tiene nombre; toda hoja de un libro xlsx lo necesita.");
    if (utf16_length(name) > kMaxSheetNameLength) {
      throw Error(shown + " tiene más de " + std::to_string(kMaxSheetNameLength) +
                  " caracteres, el máximo de un libro xlsx.");
    }
    const auto bad = name.find_first_of("[]:*?/\\");
    if (bad != std::string::npos) {
      throw Error(shown + " contiene el carácter \"" + name.substr(bad, 1) +
                  "\", que no se admite en nombres de hoja.");
    }
    if (name.front() == '\'' || name.back() == '\'') {
      throw Error(shown + " empieza o termina con un apóstrofo, que no se admite.");
    }
    const std::string folded = ascii_folded(name);
    if (folded == "history") throw Error(shown + " está reservado por Excel.");
    if (!seen.insert(folded).second) {
      throw Error(shown + " se repite en el libro (sin distinguir mayúsculas).");
    }
  }
}

}  // namespace brae::xlsx
