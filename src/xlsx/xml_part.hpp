// Event parsing of the small XML parts of a workbook (content types,
// relationships, workbook, shared strings, styles) with expat, streamed from
// the zip. A document type declaration is refused outright, so no entity is
// ever declared, expanded or fetched from outside. Element and attribute names
// are given without their namespace prefix: producers bind the main namespace
// to different prefixes, and Strict files use other namespace addresses.
#pragma once

#include <string>
#include <string_view>

#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

//! Attributes of a start tag, as expat gives them: name, value, ..., nullptr.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** raw) : raw_(raw) {}
  //! The value of the attribute of this local name, or nullptr.
  const char* get(std::string_view local) const;

 private:
  const char** raw_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void end(std::string_view /*name*/) {}
  virtual void text(std::string_view /*chars*/) {}
};

//! Parses one part; malformed XML or a DTD is an Error naming file and part.
void parse_xml_part(ZipPackage& package, std::string_view part, XmlHandler& handler);

//! A qualified name without its prefix ("x:row" gives "row").
std::string_view local_name(std::string_view name);

}  // namespace brae::xlsx
