// Reading and writing a large workbook, for bench_xlsx.sh:
//   xlsx_bench generate FILE ROWS   writes the benchmark workbook (25 columns:
//                                   whole numbers, fractions, short shared
//                                   texts, some empty cells) straight with libzip
//   xlsx_bench floor FILE           inflates the sheet part through libzip and
//                                   discards it: the least any reader can take
//   xlsx_bench read FILE            reads the workbook; time, table size, peak memory
//   xlsx_bench write FILE OUT       reads, then times writing the table back and
//                                   checks that the written file reads back equal
//   xlsx_bench levels FILE OUT      the same at each deflate level 1..6: time and size
// Each prints "key=value" lines for the script.
#include <sys/resource.h>
#include <zip.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "xlsx/reader.hpp"
#include "xlsx/writer.hpp"
#include "xlsx/xlsx_package.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// The branches in generate() hard-code the column ranges up to index 24, so this count and those
// ranges must change together.
constexpr int kColumns = 25;
// The pool follows the headings in the shared string table, so its texts take indices 25 to 2024.
constexpr int kTextPool = 2000;
// generate() writes the sheet under this name and floor_read() opens it by the same name; the
// content types and workbook relationships spell the path out again and must agree with it.
constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ru_maxrss is the high-water mark of the whole process, in KiB on Linux. It never falls, so a
// figure for one step needs a reading taken before that step.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Spreadsheet letters have no zero digit, hence the n - 1 in both the digit and the carry. Column
// 24 gives "Y"; column 26 starts with n = 27, yields "A", carries n = 1, yields another "A" and
// ends as "AA".
std::string column_letters(int c) {
  std::string s;
  for (int n = c + 1; n > 0; n = (n - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// A linear congruential generator modulo 2^64 with a fixed start, so the same row count gives the
// same sheet on each run. next() returns the upper 31 bits because the low bits of such a
// generator repeat with short periods. Adding, dropping or reordering a draw changes all values
// after it.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
  }
};

// The final 0 tells libzip not to take ownership of the buffer, and libzip does not copy it
// either: content must stay alive and unchanged until zip_close() has run.
void add_part(zip_t* archive, const char* name, const std::string& content) {
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) {
    throw std::runtime_error(std::string("cannot add ") + name);
  }
}

// Builds each part as a complete string in memory, then packs them all at the end. The sheet holds
// one heading row plus `rows` data rows.
int generate(const std::string& file, long rows) {
  Random random;
  std::vector<std::string> texts;
  for (int i = 0; i < kTextPool; ++i) {
    // The trailing number keeps the texts distinct: i = 123 gives "N3L43-123".
    texts.push_back("N" + std::to_string(i % 5) + "L" + std::to_string(10 + i % 90) + "-" +
                    std::to_string(i));
  }
  std::string shared =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // Cells refer to shared strings by position, so the headings must come first: heading c has
  // index c, and text i has index kColumns + i.
  for (int c = 0; c < kColumns; ++c)
    shared += "<si><t>Columna " + std::to_string(c + 1) + "</t></si>";
  for (const auto& t : texts)
    shared += "<si><t>" + t + "</t></si>";
  shared += "</sst>";

  std::string sheet;
  // An estimate of the bytes per row that spares repeated regrowth of a very large string; a
  // longer sheet would still fit by growing.
  sheet.reserve(static_cast<std::size_t>(rows) * 820);
  sheet +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  std::vector<std::string> letters;
  for (int c = 0; c < kColumns; ++c)
    letters.push_back(column_letters(c));
  sheet += "<row r=\"1\">";
  for (int c = 0; c < kColumns; ++c) {
    sheet += "<c r=\"" + letters[c] + "1\" t=\"s\"><v>" + std::to_string(c) + "</v></c>";
  }
  sheet += "</row>";
  char number[64];
  // Sheet rows count from 1 and row 1 holds the headings, so the data start at row 2. With rows =
  // 3 the loop writes rows 2, 3 and 4, whose first column reads 1, 2 and 3.
  for (long r = 2; r <= rows + 1; ++r) {
    const std::string row = std::to_string(r);
    sheet += "<row r=\"" + row + "\">";
    for (int c = 0; c < kColumns; ++c) {
      const std::string ref = letters[c] + row;
      if (c == 0) {
        std::snprintf(number, sizeof number, "%ld", r - 1);
      } else if (c < 10) {
        std::snprintf(number, sizeof number, "%llu",
                      static_cast<unsigned long long>(random.next() % 1000000));
      } else if (c < 17) {
        // Six significant digits: a draw of 12345678 becomes 12345.678 and is written as
        // "12345.7". The values stay between 0 and 100000 in steps of a thousandth, so %g never
        // switches to exponent notation.
        std::snprintf(number, sizeof number, "%.6g",
                      static_cast<double>(random.next() % 100000000) / 1000.0);
      } else if (c < 22 || c == 24) {
        // The column test comes first, so columns 17 to 21 spend no draw here. About one cell in
        // twenty of column 24 is left out entirely, with no element written; the r attribute of
        // the other cells keeps their positions clear.
        if (c == 24 && random.next() % 20 == 0) continue;
        // The offset skips the headings at the front of the shared string table.
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" +
                 std::to_string(kColumns + static_cast<int>(random.next() % kTextPool)) +
                 "</v></c>";
        continue;
      } else {
        if (random.next() % 10 == 0) continue;  // an empty cell
        std::snprintf(number, sizeof number, "%llu",
                      static_cast<unsigned long long>(random.next() % 5000));
      }
      sheet += "<c r=\"" + ref + "\"><v>" + number + "</v></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";

  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  int error = 0;
  // ZIP_TRUNCATE drops whatever an existing file held, so no old parts survive into the new
  // workbook.
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + file);
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
      "Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
      "PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></"
      "Types>";
  const std::string root_rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" "
      "Type=\"" +
      rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
      rel + "\"><sheets><sheet name=\"Datos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  // The rId1 here is the one the sheet entry in the workbook part names. Targets are relative to
  // the xl folder.
  const std::string workbook_rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel +
      "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" +
      rel +
      "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" +
      rel + "/styles\" Target=\"styles.xml\"/></Relationships>";
  // The generated cells carry no style attribute, so they use the first cellXfs entry, whose
  // number format 0 is General; the numbers are therefore plain numbers and not dates.
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts "
      "count=\"1\"><font><sz "
      "val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"1\"><fill><patternFill "
      "patternType=\"none\"/></fill></fills><borders count=\"1\"><border/></borders><cellStyleXfs "
      "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/></cellStyleXfs><cellXfs "
      "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
      "xfId=\"0\"/></cellXfs></styleSheet>";
  add_part(archive, "[Content_Types].xml", types);
  add_part(archive, "_rels/.rels", root_rels);
  add_part(archive, "xl/workbook.xml", workbook);
  add_part(archive, "xl/_rels/workbook.xml.rels", workbook_rels);
  add_part(archive, "xl/styles.xml", styles);
  add_part(archive, "xl/sharedStrings.xml", shared);
  add_part(archive, kSheetPart, sheet);
  // libzip reads, compresses and writes the added parts only here, which is why all the part
  // strings are locals that outlive this call.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + file);
  std::cout << "sheet_xml_bytes=" << sheet.size() << "\n";
  return 0;
}

// The timing spans opening the archive, inflating the part and closing it again.
int floor_read(const std::string& file) {
  const auto start = Clock::now();
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + file);
  zip_file_t* part = zip_fopen(archive, kSheetPart, 0);
  if (part == nullptr) throw std::runtime_error("no sheet part");
  std::vector<char> buffer(256 * 1024);
  std::uint64_t total = 0;
  std::uint64_t checksum = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(part, buffer.data(), buffer.size());
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
    // Touches one byte of each chunk so that the inflated data are used. The sum depends on how
    // the chunks fall, so it is no checksum of the whole part.
    checksum += static_cast<unsigned char>(buffer[0]);
  }
  zip_fclose(part);
  // The archive was only read, so it is released without any attempt to write it back.
  zip_discard(archive);
  std::cout << "floor_seconds=" << seconds_since(start) << "\ninflated_bytes=" << total
            << "\nchecksum=" << checksum << "\n";
  return 0;
}

// The memory reading before the load gives the baseline for the later peak. The elapsed time is
// fixed before the table is examined, and the row, column and byte figures describe the first
// sheet only.
int read(const std::string& file) {
  const long before = peak_rss_kib();
  const auto start = Clock::now();
  const brae::Workbook book = brae::xlsx::read_workbook_file(file);
  const double elapsed = seconds_since(start);
  const brae::Table& table = book.at(0);
  std::cout << "read_seconds=" << elapsed << "\nrows=" << table.rows()
            << "\ncolumns=" << table.width() << "\ntable_bytes=" << table.memory_bytes()
            << "\nrss_before_kib=" << before << "\npeak_rss_kib=" << peak_rss_kib() << "\n";
  return 0;
}

// Cells equal in kind and value (doubles bit for bit), sheet by sheet.
bool same_workbook(const brae::Workbook& a, const brae::Workbook& b) {
  // Names, then columns and row counts, are compared before any cell, because the loops below take
  // their bounds from a and use them to index b.
  if (a.sheet_names() != b.sheet_names()) return false;
  for (std::size_t s = 0; s < a.size(); ++s) {
    const brae::Table& x = a.at(s);
    const brae::Table& y = b.at(s);
    if (x.columns() != y.columns() || x.rows() != y.rows()) return false;
    for (std::size_t c = 0; c < x.width(); ++c) {
      for (std::size_t r = 0; r < x.rows(); ++r) {
        const brae::Cell& p = x.column(c)[r];
        const brae::Cell& q = y.column(c)[r];
        if (p.kind() != q.kind() || !(p == q)) return false;
        // Plain comparison holds 0.0 and -0.0 equal, while their bits differ. The kinds already
        // match at this point, so q is a float whenever p is.
        if (p.is_float() && std::bit_cast<std::uint64_t>(p.as_double()) !=
                                std::bit_cast<std::uint64_t>(q.as_double())) {
          return false;
        }
      }
    }
  }
  return true;
}

// Only the writing is timed; the first read and the read back for the check lie outside the clock.
// The equality result is printed as 1 or 0 and does not alter the exit status.
int write(const std::string& file, const std::string& out) {
  const brae::Workbook book = brae::xlsx::read_workbook_file(file);
  const auto start = Clock::now();
  brae::xlsx::write_workbook_file(book, out);
  std::cout << "write_seconds=" << seconds_since(start) << "\n";
  std::cout << "write_bytes=" << std::filesystem::file_size(out) << "\n";
  std::cout << "reads_back_equal=" << same_workbook(book, brae::xlsx::read_workbook_file(out))
            << "\n";
  return 0;
}

// The workbook is read once and written six times to the same path, so the file left at the end is
// the one of level 6.
int write_at_levels(const std::string& file, const std::string& out) {
  const brae::Workbook book = brae::xlsx::read_workbook_file(file);
  for (int level = 1; level <= 6; ++level) {
    const auto start = Clock::now();
    int code = 0;
    zip_t* archive = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) throw std::runtime_error("cannot create " + out);
    // The open archive is handed over and not used again here; the time and the file size are
    // taken once this call returns.
    brae::xlsx::write_package(archive, book, {}, level);
    std::cout << "level_" << level << "_seconds=" << seconds_since(start) << "\nlevel_" << level
              << "_bytes=" << std::filesystem::file_size(out) << "\n";
  }
  return 0;
}

}  // namespace

// A mode counts only with its exact number of arguments; anything else prints the usage and
// returns 2. Exceptions from the modes, or from a row count that std::stol cannot parse, end in
// the handler below with status 1.
int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 4) return generate(argv[2], std::stol(argv[3]));
    if (mode == "floor" && argc == 3) return floor_read(argv[2]);
    if (mode == "read" && argc == 3) return read(argv[2]);
    if (mode == "write" && argc == 4) return write(argv[2], argv[3]);
    if (mode == "levels" && argc == 4) return write_at_levels(argv[2], argv[3]);
    std::cerr
        << "uso: xlsx_bench generate FILE ROWS | floor FILE | read FILE | write FILE OUT | levels "
           "FILE OUT\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
}
