// Reading of the UC catalogue files: ';' between fields, '"' around a field
// that holds ';', a quote or a line break, UTF-8 (a leading byte-order mark is
// dropped), the first line naming the columns.
//
// Fields are kept byte for byte: no spaces are trimmed, because a UC code is
// matched exactly. Every line must have as many fields as the header; a line
// holding nothing is skipped. Column kinds follow the spreadsheet reading of
// the inventory: a column whose non-empty fields all read as numbers holds
// numbers, whole numbers when every field is whole and none is empty, else
// fractions; any other column, and "ValorInstalado" always, holds the texts as
// written. An empty field is an empty cell.
#include <csv.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "reference/catalogues.hpp"
#include "reference/input_file.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"

namespace brae::reference {

using namespace names;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr unsigned char kDelimiter = ';';
constexpr unsigned char kQuote = '"';
//! The column read as written whatever its fields look like: the cleaning of
//! the valuation turns its "12.345.678,9" form into a number.

std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::string read_whole_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    throw Error("no se encontró el archivo de catálogo " + quoted(path));
  }
  if (std::filesystem::is_directory(path, ec)) {
    throw Error("el archivo de catálogo " + quoted(path) + " es una carpeta, no un archivo");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  if (in) contents << in.rdbuf();
  if (!in || in.bad()) throw Error("no se pudo leer el archivo de catálogo " + quoted(path));
  return std::move(contents).str();
}

//! Position of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t first_invalid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char min_second = 0x80, max_second = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) min_second = 0xA0;  // overlong forms
      if (lead == 0xED) max_second = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) min_second = 0x90;
      if (lead == 0xF4) max_second = 0x8F;
    } else {
      return i;
    }
    if (i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      const unsigned char low = k == 1 ? min_second : 0x80;
      const unsigned char high = k == 1 ? max_second : 0xBF;
      if (byte < low || byte > high) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

std::size_t line_of(std::string_view text, std::size_t position) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i)
    line += text[i] == '\n';
  return line;
}

//! The first line after `line` that holds something: where a record begins.
std::size_t first_line_after(std::string_view text, std::size_t line) {
  std::size_t current = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    if (current > line && !content.empty() && content != "\r") return current;
    ++current;
    start = end + 1;
  }
  return current;
}

//! Collects the records that libcsv reports, checking each against the header.
//! The callbacks run inside the C parser, so a fault is noted here and raised
//! once the parser has returned, never thrown through it.
struct RecordSink {
  const std::string_view* text = nullptr;
  std::size_t line = 1;  // physical line being fed to the parser
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> columns;  // one vector of fields per column
  std::vector<std::string> record;
  bool header_done = false;
  std::size_t last_record_line = 0;  // where the last complete record ended
  std::optional<std::string> fault;

  void end_record() {
    if (fault) return;
    if (!header_done) {
      header = std::move(record);
      columns.resize(header.size());
      header_done = true;
    } else if (record.size() != header.size()) {
      // A quoted field may span lines (or, with its closing quote missing, run on).
      const std::size_t first = first_line_after(*text, last_record_line);
      fault = "tiene " + std::to_string(record.size()) + " campos " +
              (first < line ? "en las líneas " + std::to_string(first) + " a " : "en la línea ") +
              std::to_string(line) + " y su encabezado tiene " + std::to_string(header.size());
    } else {
      for (std::size_t c = 0; c < record.size(); ++c)
        columns[c].push_back(std::move(record[c]));
    }
    record.clear();
    last_record_line = line;
  }
};

void on_field(void* field, std::size_t length, void* sink) {
  auto* records = static_cast<RecordSink*>(sink);
  if (records->fault) return;
  records->record.emplace_back(static_cast<const char*>(field), length);
}

void on_record_end(int, void* sink) {
  static_cast<RecordSink*>(sink)->end_record();
}

// libcsv trims spaces and tabs around unquoted fields unless told otherwise.
int no_space(unsigned char) {
  return 0;
}

//! Splits the text into the header and one vector of fields per column.
RecordSink parse_records(std::string_view text, const std::filesystem::path& path) {
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) throw Error("no se pudo preparar la lectura de " + quoted(path));
  csv_set_delim(&parser, kDelimiter);
  csv_set_quote(&parser, kQuote);
  csv_set_space_func(&parser, no_space);
  RecordSink sink;
  sink.text = &text;
  // Fed one physical line at a time so that a fault can name its line.
  std::size_t start = 0;
  while (start < text.size() && !sink.fault) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (csv_parse(&parser, text.data() + start, end - start, on_field, on_record_end, &sink) !=
        end - start) {
      sink.fault = "no se pudo leer en la línea " + std::to_string(sink.line) + " (" +
                   csv_strerror(csv_error(&parser)) + ")";
      break;
    }
    if (!sink.fault && text[end - 1] == '\n') ++sink.line;
    start = end;
  }
  if (!sink.fault) {
    if (sink.line > 1 && text.ends_with('\n')) --sink.line;  // the last line of the file
    csv_fini(&parser, on_field, on_record_end, &sink);
  }
  csv_free(&parser);
  if (sink.fault) throw Error("el archivo de catálogo " + quoted(path) + " " + *sink.fault);
  if (!sink.header_done) {
    throw Error("el archivo de catálogo " + quoted(path) + " está vacío: le falta el encabezado");
  }
  return sink;
}

//! A column of fields as cells: numbers when every non-empty field reads as one.
Column typed_column(const std::vector<std::string>& fields, bool keep_text) {
  Column cells;
  cells.reserve(fields.size());
  if (!keep_text) {
    bool all_whole = true;
    bool numeric_column = true;
    for (const std::string& field : fields) {
      if (field.empty()) {
        all_whole = false;
        cells.emplace_back();
        continue;
      }
      Cell value = numeric(Cell(field));
      if (!value.is_number()) {
        numeric_column = false;
        break;
      }
      all_whole = all_whole && value.is_int();
      cells.push_back(std::move(value));
    }
    if (numeric_column) {
      if (!all_whole) {
        for (Cell& cell : cells) {
          if (cell.is_int()) cell = Cell(static_cast<double>(cell.as_int()));
        }
      }
      return cells;
    }
    cells.clear();
  }
  for (const std::string& field : fields) {
    cells.push_back(field.empty() ? Cell() : Cell(field));
  }
  return cells;
}

//! The catalogue held in `contents`, the bytes of the file at `path`.
Table parse_catalogue(std::string_view contents, const std::filesystem::path& path) {
  std::string_view text = contents;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  if (std::size_t bad = first_invalid_utf8(text); bad != std::string_view::npos) {
    throw Error("el archivo de catálogo " + quoted(path) + " no es un texto UTF-8 (línea " +
                std::to_string(line_of(text, bad)) + ")");
  }

  RecordSink records = parse_records(text, path);
  Table table(path.filename().string());
  for (std::size_t c = 0; c < records.header.size(); ++c) {
    const std::string& name = records.header[c];
    for (std::size_t earlier = 0; earlier < c; ++earlier) {
      if (records.header[earlier] == name) {
        throw Error("el archivo de catálogo " + quoted(path) + " repite la columna \"" + name +
                    "\" en su encabezado");
      }
    }
    table.set(name, typed_column(records.columns[c], name == kValorInstalado));
  }
  return table;
}

}  // namespace

Table read_catalogue(const std::filesystem::path& path) {
  return parse_catalogue(read_whole_file(path), path);
}

// Each file is read once: the digest is that of the bytes the tables come from.
Catalogues load_catalogues(const std::filesystem::path& folder) {
  const std::filesystem::path path14 = folder / kCatalogue14File;
  const std::filesystem::path path15 = folder / kCatalogue15File;
  const std::string bytes14 = read_whole_file(path14);
  const std::string bytes15 = read_whole_file(path15);
  Catalogues catalogues{parse_catalogue(bytes14, path14), parse_catalogue(bytes15, path15)};
  catalogues.identity = identify_catalogues(folder.string(), {path14.string(), sha256_hex(bytes14)},
                                            {path15.string(), sha256_hex(bytes15)});
  return catalogues;
}

}  // namespace brae::reference
