// Finding the workbook, sheet, shared-string and style parts through the
// relationships of the package.
#include "xlsx/workbook_parts.hpp"

#include <unordered_map>

#include "xlsx/xml_part.hpp"

namespace brae::xlsx {
namespace {

// Finds the zip parts of a workbook by following the package's relationships, with the content
// types as second choice. locate_parts reads the content types first, since find_workbook_part may
// need them, then the workbook part for the sheet names and their relationship ids, and last the
// workbook's own relationships, which turn those ids into part names. Three XmlHandler classes
// collect what each XML part says, and resolve_target brings targets and part names to one form,
// without a leading slash, so that they can be looked up in the package.
struct Relationship {
  std::string type;
  std::string target;
};

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Relationship types end alike in the transitional and the Strict namespaces.
constexpr std::string_view kOfficeDocument = "/officeDocument";
constexpr std::string_view kWorksheet = "/worksheet";
constexpr std::string_view kSharedStrings = "/sharedStrings";
constexpr std::string_view kStyles = "/styles";

// Keeps the internal relationships of one source part in two forms: by_id to look up a sheet's id,
// in_order to search by type in file order. External targets are left out because they name
// nothing inside the package.
class RelationshipsReader : public XmlHandler {
 public:
  explicit RelationshipsReader(std::string source) : source_(std::move(source)) {}
  void start(std::string_view name, const XmlAttributes& a) override {
    if (name != "Relationship") return;
    const char* id = a.get("Id");
    const char* type = a.get("Type");
    const char* target = a.get("Target");
    const char* mode = a.get("TargetMode");
    if (id == nullptr || type == nullptr || target == nullptr) return;
    if (mode != nullptr && std::string_view(mode) == "External") return;
    // emplace leaves an earlier entry alone, so with a repeated Id the first one counts here,
    // while in_order holds both.
    by_id.emplace(id, Relationship{type, resolve_target(source_, target)});
    in_order.push_back(Relationship{type, resolve_target(source_, target)});
  }
  std::unordered_map<std::string, Relationship> by_id;
  std::vector<Relationship> in_order;

 private:
  std::string source_;
};

class ContentTypesReader : public XmlHandler {
 public:
  void start(std::string_view name, const XmlAttributes& a) override {
    if (name != "Override") return;
    const char* part = a.get("PartName");
    const char* type = a.get("ContentType");
    if (part == nullptr || type == nullptr) return;
    const std::string_view t(type);
    const std::string resolved = resolve_target("", part);
    if (ends_with(t, ".sheet.main+xml") || ends_with(t, ".sheet.macroEnabled.main+xml") ||
        ends_with(t, ".template.main+xml")) {
      // The first matching override is taken for the workbook; for shared strings and styles
      // below, a later one replaces an earlier.
      if (workbook.empty()) workbook = resolved;
    } else if (ends_with(t, ".sharedStrings+xml")) {
      shared_strings = resolved;
    } else if (ends_with(t, ".styles+xml")) {
      styles = resolved;
    }
  }
  std::string workbook, shared_strings, styles;
};

class WorkbookReader : public XmlHandler {
 public:
  void start(std::string_view name, const XmlAttributes& a) override {
    if (name == "sheet") {
      const char* sheet_name = a.get("name");
      const char* id = a.get("id");
      // A sheet without an id is still listed, so the order and names of the sheets stay whole.
      if (sheet_name != nullptr) sheets.push_back({sheet_name, id != nullptr ? id : ""});
    } else if (name == "workbookPr") {
      const char* v = a.get("date1904");
      if (v != nullptr) date1904 = std::string_view(v) == "1" || std::string_view(v) == "true";
    }
  }
  std::vector<std::pair<std::string, std::string>> sheets;
  bool date1904 = false;
};

// The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels"; the empty name,
// standing for the package itself, gives "_rels/.rels".
std::string rels_part_of(std::string_view part) {
  const auto slash = part.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::optional<RelationshipsReader> read_relationships(ZipPackage& package, std::string_view part) {
  const std::string rels = rels_part_of(part);
  if (!package.has(rels)) return std::nullopt;
  RelationshipsReader reader{std::string(part)};
  parse_xml_part(package, rels, reader);
  return reader;
}

// Each candidate must exist in the package before it is taken, so a relationship to an absent part
// falls through to the next source.
std::string find_workbook_part(ZipPackage& package, ContentTypesReader& types) {
  if (auto root = read_relationships(package, "")) {
    for (const auto& r : root->in_order) {
      if (ends_with(r.type, kOfficeDocument) && package.has(r.target)) return r.target;
    }
  }
  if (!types.workbook.empty() && package.has(types.workbook)) return types.workbook;
  for (const char* usual : {"xl/workbook.xml", "workbook.xml"}) {
    if (package.has(usual)) return usual;
  }
  package.fail(
      "no es un libro xlsx válido: no contiene la parte del libro (xl/workbook.xml) que lista "
      "sus hojas.");
}

}  // namespace

// A target with a leading slash starts from the package root, others from the folder of
// source_part. From "xl/workbook.xml", "../a/b.xml" becomes "xl/../a/b.xml"; the ".." drops xl,
// and a and b.xml are left, giving "a/b.xml".
std::string resolve_target(std::string_view source_part, std::string_view target) {
  std::string path;
  if (!target.empty() && (target.front() == '/' || target.front() == '\\')) {
    path = std::string(target.substr(1));
  } else {
    const auto slash = source_part.rfind('/');
    if (slash != std::string_view::npos) path = std::string(source_part.substr(0, slash + 1));
    path += target;
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string> segments;
  std::size_t start = 0;
  // At the last segment end is path.size(), so start becomes one more and the loop ends.
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      // A ".." at the root is ignored, so the result never climbs above the package.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

WorkbookParts locate_parts(ZipPackage& package) {
  ContentTypesReader types;
  if (package.has("[Content_Types].xml")) parse_xml_part(package, "[Content_Types].xml", types);

  WorkbookParts parts;
  parts.workbook = find_workbook_part(package, types);
  WorkbookReader book;
  parse_xml_part(package, parts.workbook, book);
  parts.date1904 = book.date1904;

  const auto rels = read_relationships(package, parts.workbook);
  for (const auto& [name, id] : book.sheets) {
    SheetPart sheet{name, ""};
    if (rels) {
      const auto r = rels->by_id.find(id);
      // An id with no relationship leaves the part empty, yet the sheet stays in the list.
      if (r != rels->by_id.end()) {
        // Chart and dialog sheets hold no cells: they are not tables.
        if (!ends_with(r->second.type, kWorksheet)) continue;
        sheet.part = r->second.target;
      }
    }
    parts.sheets.push_back(std::move(sheet));
  }
  if (rels) {
    for (const auto& r : rels->in_order) {
      if (ends_with(r.type, kSharedStrings) && package.has(r.target))
        parts.shared_strings = r.target;
      if (ends_with(r.type, kStyles) && package.has(r.target)) parts.styles = r.target;
    }
  }
  // The content types fill in just what the relationships did not give.
  if (!parts.shared_strings && !types.shared_strings.empty() && package.has(types.shared_strings)) {
    parts.shared_strings = types.shared_strings;
  }
  if (!parts.styles && !types.styles.empty() && package.has(types.styles)) {
    parts.styles = types.styles;
  }
  return parts;
}

}  // namespace brae::xlsx
