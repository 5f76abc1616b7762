// Package parts and their zip entries. Worksheet parts come from a
// zip_source_function callback that hands over the sheet's XML as deflated by
// a pool of threads;
// nothing the callback does may throw through libzip, so failures become libzip
// errors, reported when the archive is closed.
#include "xlsx/xlsx_package.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "table/error.hpp"
#include "xlsx/document_properties.hpp"
#include "xlsx/sheet_deflater.hpp"
#include "xlsx/sheet_xml_writer.hpp"
#include "xlsx/style_sheet.hpp"
#include "xlsx/xml_text_escape.hpp"

namespace brae::xlsx {
namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kCorePropertiesPart = "docProps/core.xml";
constexpr const char* kAppPropertiesPart = "docProps/app.xml";
// 1980-01-01 00:00:00, the first date a zip entry can carry.
constexpr zip_uint16_t kEntryDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kEntryDosTime = 0;
// libzip decides from the size a source gives before it is read whether the
// entry needs zip64 records (once a deflated part might pass 4 GiB). A bound on
// the size below half that decides it as the exact size would, so the exact
// size is measured only for a sheet whose bound reaches this far.
constexpr std::uint64_t kBoundEnoughBelow = std::uint64_t{1} << 31;

// Each Override must match a part that write_package adds: the `properties` flag and the sheet
// count come from the same variables there.
std::string content_types(std::size_t sheets, bool properties) {
  std::string xml(kXmlDeclaration);
  xml +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  if (properties) {
    xml +=
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
  }
  // Counts from 1 as the entry names do: two sheets give sheet1.xml and sheet2.xml.
  for (std::size_t s = 1; s <= sheets; ++s) {
    xml += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(s) +
           ".xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  xml += "</Types>";
  return xml;
}

std::string root_relationships(bool properties) {
  std::string xml(kXmlDeclaration);
  xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  xml += "<Relationship Id=\"rId1\" Type=\"";
  xml += kRelationshipsNs;
  xml += "/officeDocument\" Target=\"xl/workbook.xml\"/>";
  if (properties) {
    // The core properties type belongs to the package namespace, so it is written in full, while
    // the extended one is built from kRelationshipsNs.
    xml +=
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
        "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"";
    xml += kRelationshipsNs;
    xml += "/extended-properties\" Target=\"docProps/app.xml\"/>";
  }
  xml += "</Relationships>";
  return xml;
}

// Sheet s (from 1) is relationship rIds; the styles come after the sheets.
std::string workbook_part(const std::vector<std::string>& names) {
  std::string xml(kXmlDeclaration);
  xml += "<workbook xmlns=\"";
  xml += kMainNs;
  xml += "\" xmlns:r=\"";
  xml += kRelationshipsNs;
  xml += "\"><bookViews><workbookView/></bookViews><sheets>";
  for (std::size_t s = 0; s < names.size(); ++s) {
    xml += "<sheet name=\"";
    // Names reach this point already checked by the writer, since the attribute form has no way to
    // carry control characters.
    append_escaped_attribute(xml, names[s]);
    // One number ties three things together: the first sheet has sheetId 1, relationship rId1 and
    // the part sheet1.xml.
    const std::string id = std::to_string(s + 1);
    xml += "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
  }
  xml += "</sheets></workbook>";
  return xml;
}

// Targets are relative to the folder of xl/workbook.xml, hence "worksheets/..." here against
// "/xl/worksheets/..." in the content types.
std::string workbook_relationships(std::size_t sheets) {
  std::string xml(kXmlDeclaration);
  xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t s = 1; s <= sheets; ++s) {
    xml += "<Relationship Id=\"rId" + std::to_string(s) + "\" Type=\"";
    xml += kRelationshipsNs;
    xml += "/worksheet\" Target=\"worksheets/sheet" + std::to_string(s) + ".xml\"/>";
  }
  // Takes the first number free after the sheets: with three sheets they hold rId1 to rId3 and the
  // styles get rId4.
  xml += "<Relationship Id=\"rId" + std::to_string(sheets + 1) + "\" Type=\"";
  xml += kRelationshipsNs;
  xml += "/styles\" Target=\"styles.xml\"/></Relationships>";
  return xml;
}

// The state behind one worksheet entry while libzip reads it: its data are
// already deflated, so libzip copies them as they come, from a deflater at
// work (SheetDeflater) or from a sheet written ahead (WrittenPart).
template <typename Part>
struct PartSource {
  Part part;
  // The size given before the part is written: exact, or a bound on it.
  std::uint64_t size = 0;
  bool size_exact = true;
  // Holds the cause of the last failed command until libzip asks for it with ZIP_SOURCE_ERROR.
  zip_error_t error{};

  template <typename... Args>
  explicit PartSource(Args&&... args) : part(std::forward<Args>(args)...) {
    zip_error_init(&error);
  }
  ~PartSource() { zip_error_fini(&error); }
  PartSource(const PartSource&) = delete;
  PartSource& operator=(const PartSource&) = delete;
};

// A worksheet's XML generated and deflated while libzip reads it.
struct SheetPart {
  SheetXmlWriter xml;
  SheetDeflater deflater;
  // The sheet libzip writes next, whose blocks are started while this one's
  // are written out.
  SheetPart* next = nullptr;
  SheetPart(const Table& table, bool row_labels, WorksheetLook look, int level)
      : xml(table, row_labels, std::move(look)), deflater(xml, level) {}
  void start() {
    deflater.start();
    if (next != nullptr) next->deflater.start_ahead();
  }
  void stop() noexcept { deflater.stop(); }
  std::size_t read(char* out, std::size_t capacity) { return deflater.read(out, capacity); }
  bool finished() const noexcept { return deflater.finished(); }
  std::uint32_t crc() const noexcept { return deflater.crc(); }
  std::uint64_t xml_bytes() const noexcept { return deflater.xml_bytes(); }
};

// A sheet written ahead, each piece released once libzip has copied it; it can
// be read once only.
class WrittenPart {
 public:
  explicit WrittenPart(WrittenSheet& sheet) : sheet_(sheet) {}
  void start() {
    if (released_) throw Error("La hoja \"" + sheet_.name + "\" ya se guardó.");
    piece_ = from_ = xml_read_ = 0;
  }
  void stop() noexcept {}
  std::size_t read(char* out, std::size_t capacity) {
    std::size_t copied = 0;
    while (copied < capacity && piece_ < sheet_.deflated.size()) {
      std::string& piece = sheet_.deflated[piece_];
      const std::size_t n = std::min(capacity - copied, piece.size() - from_);
      std::memcpy(out + copied, piece.data() + from_, n);
      copied += n;
      from_ += n;
      if (from_ == piece.size()) {
        std::string().swap(piece);
        released_ = true;
        ++piece_;
        from_ = 0;
      }
    }
    if (finished()) xml_read_ = sheet_.xml_bytes;
    return copied;
  }
  bool finished() const noexcept { return piece_ == sheet_.deflated.size(); }
  std::uint32_t crc() const noexcept { return sheet_.crc; }
  std::uint64_t xml_bytes() const noexcept { return xml_read_; }

 private:
  WrittenSheet& sheet_;
  std::size_t piece_ = 0;
  std::size_t from_ = 0;
  std::uint64_t xml_read_ = 0;
  bool released_ = false;
};

template <typename Part>
zip_int64_t part_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto* source = static_cast<PartSource<Part>*>(state);
  try {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        source->part.start();
        return 0;
      case ZIP_SOURCE_READ: {
        const std::size_t n = source->part.read(static_cast<char*>(data), length);
        // The size given decided the entry's headers; any longer part, or one
        // of another length than a measured size, would make a damaged archive.
        const std::uint64_t written = source->part.xml_bytes();
        if (n == 0 && (source->size_exact ? written != source->size : written > source->size)) {
          zip_error_set(&source->error, ZIP_ER_INTERNAL, 0);
          return -1;
        }
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        source->part.stop();
        return 0;
      case ZIP_SOURCE_STAT: {
        // Method and size (or its bound) are known before reading; the exact
        // size and the CRC once all is read, which the final headers carry.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
        st->size = source->size;
        st->comp_method = ZIP_CM_DEFLATE;
        if (source->part.finished()) {
          st->valid |= ZIP_STAT_CRC;
          st->crc = source->part.crc();
          st->size = source->part.xml_bytes();
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
      default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  } catch (const std::bad_alloc&) {
    zip_error_set(&source->error, ZIP_ER_MEMORY, 0);
  } catch (...) {
    zip_error_set(&source->error, ZIP_ER_INTERNAL, 0);
  }
  return -1;
}

// Discards the archive unless it was closed.
struct ArchiveGuard {
  // Null means that zip_close succeeded and has already freed the archive.
  zip_t* archive;
  ~ArchiveGuard() {
    if (archive != nullptr) zip_discard(archive);
  }
};

// The message is put together before the throw, while the archive is still open; the caller's
// ArchiveGuard discards it during unwinding.
[[noreturn]] void fail(zip_t* archive, std::string_view what) {
  throw Error("No se pudo escribir el libro xlsx (" + std::string(what) +
              "): " + zip_strerror(archive) + ".");
}

//! Adds the entry with the fixed date; the source is the archive's from then on.
void add_entry(zip_t* archive, const char* name, zip_source_t* source) {
  // A null source means the zip_source call made in the argument failed, and its reason is kept in
  // the archive's error.
  if (source == nullptr) fail(archive, name);
  const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // When adding fails the source still belongs to the caller. After a successful add it must not
    // be freed here, so the date failure below leaves it to the discard.
    zip_source_free(source);
    fail(archive, name);
  }
  // Without a set time the entry would carry the moment of writing, and equal input would give
  // different bytes.
  if (zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), kEntryDosTime, kEntryDosDate,
                           0) < 0) {
    fail(archive, name);
  }
}

void add_text_part(zip_t* archive, const char* name, const std::string& content) {
  // The final 0 means libzip neither copies nor frees the bytes, so a temporary string must not be
  // passed as content.
  add_entry(archive, name, zip_source_buffer(archive, content.data(), content.size(), 0));
}

// With looks for two sheets, the third (index 2) gets null, which resolve_look takes as the plain
// look.
const SheetLook* look_of(const WriteOptions& options, std::size_t sheet) {
  return sheet < options.sheets.size() ? &options.sheets[sheet] : nullptr;
}

}  // namespace

namespace {

// Adds the package's parts, the worksheets by `add_sheets`, and closes the
// archive. Whatever the sources of the worksheet entries point to must outlive
// this call.
template <typename AddSheets>
void write_parts(zip_t* archive, const std::vector<std::string>& names, const WriteOptions& options,
                 AddSheets&& add_sheets) {
  const std::size_t sheets = names.size();
  const bool properties = options.properties.has_value();
  // The texts must outlive zip_close, which is when libzip reads them.
  const std::string types = content_types(sheets, properties);
  const std::string root = root_relationships(properties);
  const std::string book = workbook_part(names);
  const std::string book_rels = workbook_relationships(sheets);
  const std::string styles = style_sheet_xml();
  const std::string core = properties ? core_properties_xml(*options.properties) : "";
  const std::string app = properties ? app_properties_xml() : "";
  ArchiveGuard guard{archive};
  add_text_part(archive, "[Content_Types].xml", types);
  add_text_part(archive, "_rels/.rels", root);
  if (properties) {
    add_text_part(archive, kCorePropertiesPart, core);
    add_text_part(archive, kAppPropertiesPart, app);
  }
  add_text_part(archive, "xl/workbook.xml", book);
  add_text_part(archive, "xl/_rels/workbook.xml.rels", book_rels);
  add_text_part(archive, "xl/styles.xml", styles);
  add_sheets();
  if (zip_close(archive) < 0) fail(archive, "al cerrarlo");
  guard.archive = nullptr;
}

template <typename Part>
void add_sheet_entry(zip_t* archive, std::size_t s, PartSource<Part>& source) {
  const std::string name = "xl/worksheets/sheet" + std::to_string(s + 1) + ".xml";
  add_entry(archive, name.c_str(), zip_source_function(archive, part_callback<Part>, &source));
}

}  // namespace

void write_package(zip_t* archive, const Workbook& workbook, const WriteOptions& options,
                   int deflate_level) {
  std::vector<std::unique_ptr<PartSource<SheetPart>>> sources;
  sources.reserve(workbook.size());
  write_parts(archive, workbook.sheet_names(), options, [&] {
    for (std::size_t s = 0; s < workbook.size(); ++s) {
      const Table& table = workbook.at(s);
      auto& source = sources.emplace_back(std::make_unique<PartSource<SheetPart>>(
          table, options.row_labels,
          resolve_look(table, look_of(options, s), options.header_look, options.row_labels),
          deflate_level));
      source->size = source->part.xml.size_bound();
      source->size_exact = false;
      if (source->size >= kBoundEnoughBelow) {
        source->size = source->part.xml.measured_size();
        source->size_exact = true;
      }
      add_sheet_entry(archive, s, *source);
      if (s > 0) sources[s - 1]->part.next = &source->part;
    }
  });
}

void write_package(zip_t* archive, std::vector<WrittenSheet>& sheets, const WriteOptions& options) {
  std::vector<std::string> names;
  for (const WrittenSheet& sheet : sheets)
    names.push_back(sheet.name);
  std::vector<std::unique_ptr<PartSource<WrittenPart>>> sources;
  sources.reserve(sheets.size());
  write_parts(archive, names, options, [&] {
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      auto& source = sources.emplace_back(std::make_unique<PartSource<WrittenPart>>(sheets[s]));
      source->size = sheets[s].xml_bytes;
      add_sheet_entry(archive, s, *source);
    }
  });
}

}  // namespace brae::xlsx
