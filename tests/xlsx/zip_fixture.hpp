// Small workbooks built in the tests with libzip: a package from its parts, or
// the usual parts of a one-workbook package from sheet XML; and the text of one
// part of a written workbook.
#pragma once

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "xlsx/zip_package.hpp"

namespace brae::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

//! The zip bytes holding the parts (deflated).
inline std::string zip_bytes(const Parts& parts) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("brae-fixture-" + std::to_string(::getpid()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(&parts)) + ".zip");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("zip_file_add failed");
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  std::filesystem::remove(path);
  return out.str();
}

struct SheetXml {
  std::string name;
  std::string xml;  // the worksheet part
};

inline std::string worksheet(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         rows + "</sheetData></worksheet>";
}

//! A package with the sheets, optional shared strings and styles, and the
//! workbook properties (e.g. "<workbookPr date1904=\"1\"/>").
inline Parts workbook_parts(const std::vector<SheetXml>& sheets, const std::string& shared = "",
                            const std::string& styles = "", const std::string& properties = "") {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  Parts parts;
  parts.emplace_back("_rels/.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\"><Relationship Id=\"r1\" Type=\"" +
                         rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  std::string book =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"" +
      rel + "\">" + properties + "<sheets>";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string id = "s" + std::to_string(i + 1);
    // Parts named unlike their position: the relationships, not the numbers, find them.
    const std::string part = "hoja_" + std::to_string(sheets.size() - i) + ".xml";
    book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + std::to_string(i + 1) +
            "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/" +
            part + "\"/>";
    parts.emplace_back("xl/worksheets/" + part, sheets[i].xml);
  }
  book += "</sheets></workbook>";
  if (!shared.empty()) {
    rels +=
        "<Relationship Id=\"ss\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", shared);
  }
  if (!styles.empty()) {
    rels += "<Relationship Id=\"st\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>";
    parts.emplace_back("xl/styles.xml", styles);
  }
  rels += "</Relationships>";
  parts.emplace_back("xl/workbook.xml", book);
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  return parts;
}

//! The inflated text of one part of the workbook held in `bytes`.
inline std::string part_text(const std::string& bytes, std::string_view part) {
  xlsx::ZipPackage package = xlsx::ZipPackage::open_bytes(bytes, "libro.xlsx");
  std::string text;
  package.read(part, [&](std::string_view chunk) { text += chunk; });
  return text;
}

//! A workbook whose sheets each hold only the cells A1 and <column><row>: a few
//! kilobytes whose tables would span every row and column between the two.
inline std::string sparse_workbook(const std::vector<std::string>& sheets,
                                   const std::string& column, std::uint32_t row) {
  std::vector<SheetXml> parts;
  for (const std::string& name : sheets) {
    parts.push_back({name, worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is>"
                                     "</c></row><row r=\"" +
                                     std::to_string(row) + "\"><c r=\"" + column +
                                     std::to_string(row) + "\"><v>1</v></c></row>")});
  }
  return zip_bytes(workbook_parts(parts));
}

}  // namespace brae::test
