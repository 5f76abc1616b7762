// The machine's floors for reading and writing a workbook, against which the
// modules' runs are set.
//
//   floors_bench inflate FILE...   inflates every worksheet and the shared
//                                  strings of each workbook with libdeflate on
//                                  one core, from memory into memory; prints
//                                  the bytes inflated and the best time of
//                                  three rounds
//   floors_bench extract FILE OUT  writes the worksheets of FILE, inflated and
//                                  one after another, to OUT (the input of the
//                                  deflate floor, `pigz -1 -p 8`)
//
// Only the inflating is timed: the compressed parts are read from the archive
// first, and each part goes into a buffer of its own known size, allocated and
// touched before the clock starts.
#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

struct Part {
  std::string name;
  std::string compressed;  // raw deflate stream, or the bytes themselves when stored
  std::size_t size = 0;    // inflated
  bool stored = false;
};

bool is_sheet_xml(const std::string& name, bool with_shared_strings) {
  const bool worksheet = name.starts_with("xl/worksheets/") && name.ends_with(".xml") &&
                         name.find('/', 14) == std::string::npos;
  return worksheet || (with_shared_strings && name == "xl/sharedStrings.xml");
}

std::vector<Part> sheet_parts(const std::string& file, bool with_shared_strings) {
  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(file.c_str(), ZIP_RDONLY, &error),
                                                         &zip_discard);
  if (!archive) throw std::runtime_error("cannot open " + file + " as a zip archive");
  std::vector<Part> parts;
  const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0) continue;
    if (!is_sheet_xml(stat.name, with_shared_strings)) continue;
    Part part{stat.name, {}, static_cast<std::size_t>(stat.size), stat.comp_method == ZIP_CM_STORE};
    if (!part.stored && stat.comp_method != ZIP_CM_DEFLATE)
      throw std::runtime_error(part.name + ": neither stored nor deflated");
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), i, ZIP_FL_COMPRESSED), &zip_fclose);
    if (!entry) throw std::runtime_error("cannot open " + part.name);
    part.compressed.resize(static_cast<std::size_t>(stat.comp_size));
    if (zip_fread(entry.get(), part.compressed.data(), stat.comp_size) !=
        static_cast<zip_int64_t>(stat.comp_size)) {
      throw std::runtime_error("cannot read " + part.name);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

void inflate_into(libdeflate_decompressor* inflater, const Part& part, std::string& out) {
  if (part.stored) {
    out.assign(part.compressed);
    return;
  }
  out.resize(part.size);
  std::size_t actual = 0;
  if (libdeflate_deflate_decompress(inflater, part.compressed.data(), part.compressed.size(),
                                    out.data(), out.size(), &actual) != LIBDEFLATE_SUCCESS ||
      actual != part.size) {
    throw std::runtime_error(part.name + ": inflate failed");
  }
}

int inflate(const std::vector<std::string>& files) {
  std::vector<Part> parts;
  std::size_t compressed = 0, inflated = 0;
  for (const std::string& file : files) {
    for (Part& part : sheet_parts(file, true)) {
      compressed += part.compressed.size();
      inflated += part.size;
      parts.push_back(std::move(part));
    }
  }
  std::vector<std::string> outputs(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    outputs[i].assign(parts[i].size, '\0');  // pages touched before the clock
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  double best = std::numeric_limits<double>::infinity();
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < parts.size(); ++i)
      inflate_into(inflater.get(), parts[i], outputs[i]);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf("parts=%zu\ncompressed_bytes=%zu\ninflated_bytes=%zu\ninflate_seconds=%.4f\n",
              parts.size(), compressed, inflated, best);
  return 0;
}

int extract(const std::string& file, const std::string& out_file) {
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  std::ofstream out(out_file, std::ios::binary);
  std::string xml;
  std::size_t bytes = 0;
  for (const Part& part : sheet_parts(file, false)) {
    inflate_into(inflater.get(), part, xml);
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    bytes += xml.size();
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + out_file);
  std::printf("extracted_bytes=%zu\n", bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "inflate") return inflate({args.begin() + 1, args.end()});
    if (args.size() == 3 && args[0] == "extract") return extract(args[1], args[2]);
    std::cerr << "Uso: floors_bench inflate ARCHIVO... | extract ARCHIVO SALIDA\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "Error: " << error.what() << "\n";
    return 1;
  }
}
