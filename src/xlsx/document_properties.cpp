// Document properties in the Open Packaging Conventions' core part and the
// spreadsheet's extended part.
#include "xlsx/document_properties.hpp"

#include "xlsx/cell_text.hpp"

#ifndef BRAE_VERSION
// Used when the build defines no version; a definition must be a string, since application_name
// appends it to one.
#define BRAE_VERSION "0.0.0"
#endif

namespace brae::xlsx {
namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) noexcept {
  return (byte & 0xC0) == 0x80;
}

//! The code point starting at text[i] and its length, or U+FFFD and 1 byte
//! where the bytes are not well-formed UTF-8.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t i) noexcept {
  // Each failure below reports a length of 1, so the caller skips a single byte and tries again at
  // the next one, losing no well-formed character that follows.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) return {lead, 1};
  // C0 and C1 are left out because they could only begin an overlong form of an ASCII character.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {kReplacement, 1};
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + length > text.size()) return {kReplacement, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(byte)) return {kReplacement, 1};
    code = (code << 6) | (byte & 0x3F);
  }
  // Indexed by length: the smallest code that needs that many bytes. E0 80 AF decodes to 0x2F,
  // below 0x800, and is refused as overlong.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kReplacement, 1};
  }
  return {code, length};
}

// Surrogates are not tested here, since decode_at has already turned them into U+FFFD.
bool is_xml_character(char32_t code) noexcept {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  return code != 0xFFFE && code != 0xFFFF;
}

}  // namespace

std::string application_name() {
  return std::string("Valorador BRAE ") + BRAE_VERSION;
}

// Works on whole code points, so a multi-byte character is either copied unchanged or replaced,
// not split. The length from decode_at is at least 1, which guarantees that the loop ends.
void append_property_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = decode_at(text, i);
    if (code == '&') {
      out += "&amp;";
    } else if (code == '<') {
      out += "&lt;";
    } else if (code == '>') {
      out += "&gt;";
    } else if (code == '\r') {
      out += "&#13;";  // a literal carriage return would read back as a newline
    } else if (!is_xml_character(code) || (code == kReplacement && length == 1)) {
      // A U+FFFD of length 1 marks a decoding failure, whose raw byte must not reach the output.
      // One really present in the text is 3 bytes long and is copied by the branch below.
      append_utf8(kReplacement, out);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
}

std::string core_properties_xml(const DocumentProperties& properties) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  // Both elements are written even when their text is empty. Only the property values are escaped;
  // the markup around them is appended as it stands.
  xml += "<dc:title>";
  append_property_text(xml, properties.title);
  xml += "</dc:title><dc:description>";
  append_property_text(xml, properties.description);
  xml += "</dc:description></cp:coreProperties>";
  return xml;
}

std::string app_properties_xml() {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<Application>";
  // The version is set by the build, so the name is escaped like any other text.
  append_property_text(xml, application_name());
  xml += "</Application></Properties>";
  return xml;
}

}  // namespace brae::xlsx
