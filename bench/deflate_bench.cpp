// zlib, libdeflate and ISA-L side by side on the worksheet XML of a workbook
// the writer made, as it is in the file (with the sheets' look): each sheet's
// XML cut into blocks of whole rows of about the writer's size, every block
// compressed on one thread so that it can be continued, each level timed in
// the same run. zlib's blocks end by a sync flush, as the writer's fallback
// makes them; libdeflate's are made continuable by walking their stream, as
// the writer does (its share of the time is printed); ISA-L ends each block by
// a full flush itself. Prints speed (MB of XML a second) and size (% of the
// XML).
//
//   deflate_bench WORKBOOK
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "xlsx/deflate_stream_end.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t zlib_block(const std::string& text, int level, std::string& out) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&z, text.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  const std::size_t produced = out.size() - z.avail_out;
  deflateEnd(&z);
  return produced;
}

constexpr std::size_t kBlockBytes = 1 << 20;  // the writer's block of XML, about

// The XML of each worksheet part of the archive, cut after the first row end
// past each kBlockBytes.
std::vector<std::string> worksheet_blocks(const char* path) {
  int code = 0;
  zip_t* archive = zip_open(path, ZIP_RDONLY, &code);
  if (archive == nullptr) return {};
  std::vector<std::string> blocks;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if (std::string_view(st.name).substr(0, 14) != "xl/worksheets/") continue;
    std::string xml(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr ||
        zip_fread(file, xml.data(), xml.size()) != static_cast<zip_int64_t>(xml.size())) {
      std::fprintf(stderr, "no se pudo leer %s\n", st.name);
      std::exit(1);
    }
    zip_fclose(file);
    for (std::size_t from = 0; from < xml.size();) {
      const std::size_t row_end = xml.find("</row>", std::min(xml.size(), from + kBlockBytes));
      const std::size_t to = row_end == std::string::npos ? xml.size() : row_end + 6;
      blocks.push_back(xml.substr(from, to - from));
      from = to;
    }
  }
  zip_close(archive);
  return blocks;
}

// One block through ISA-L in one shot, ended by a full flush; 0 when it did
// not end.
std::size_t isal_block(const std::string& text, std::uint32_t level, std::string& out) {
  static constexpr std::uint32_t kLevelBuffer[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                                   ISAL_DEF_LVL3_DEFAULT};
  thread_local std::vector<std::uint8_t> level_buffer(ISAL_DEF_LVL3_DEFAULT);
  thread_local const auto z = std::make_unique<isal_zstream>();
  isal_deflate_stateless_init(z.get());
  z->level = level;
  z->level_buf = level_buffer.data();
  z->level_buf_size = kLevelBuffer[level];
  z->flush = FULL_FLUSH;
  out.resize(text.size() + text.size() / 16 + 1024);
  z->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(text.data()));
  z->avail_in = static_cast<std::uint32_t>(text.size());
  z->next_out = reinterpret_cast<std::uint8_t*>(out.data());
  z->avail_out = static_cast<std::uint32_t>(out.size());
  if (isal_deflate_stateless(z.get()) != COMP_OK || z->avail_in != 0) return 0;
  return out.size() - z->avail_out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: deflate_bench LIBRO\n";
    return 2;
  }
  const std::vector<std::string> blocks = worksheet_blocks(argv[1]);
  std::uint64_t xml_bytes = 0;
  for (const std::string& block : blocks)
    xml_bytes += block.size();
  const double mb = static_cast<double>(xml_bytes) / 1e6;
  std::printf("XML de las hojas: %.1f MB en %zu bloques\n", mb, blocks.size());
  std::string out;
  for (int level = 1; level <= 6; ++level) {
    const auto start = Clock::now();
    std::uint64_t bytes = 0;
    for (const std::string& block : blocks)
      bytes += zlib_block(block, level, out);
    const double s = seconds_since(start);
    std::printf("zlib nivel %d:       %6.1f MB/s, %5.2f %% del XML\n", level, mb / s,
                100.0 * static_cast<double>(bytes) / static_cast<double>(xml_bytes));
  }
  for (int level = 1; level <= 9; ++level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    double walk = 0;
    std::uint64_t bytes = 0;
    const auto start = Clock::now();
    for (const std::string& block : blocks) {
      out.resize(libdeflate_deflate_compress_bound(compressor, block.size()));
      out.resize(libdeflate_deflate_compress(compressor, block.data(), block.size(), out.data(),
                                             out.size()));
      const auto walk_start = Clock::now();
      if (!brae::xlsx::make_stream_continuable(out)) std::printf("  (bloque sin final hallado)\n");
      walk += seconds_since(walk_start);
      bytes += out.size();
    }
    const double s = seconds_since(start);
    libdeflate_free_compressor(compressor);
    std::printf(
        "libdeflate nivel %d: %6.1f MB/s, %5.2f %% del XML (el recorrido, %.0f %% del tiempo)\n",
        level, mb / s, 100.0 * static_cast<double>(bytes) / static_cast<double>(xml_bytes),
        100 * walk / s);
  }
  for (std::uint32_t level = 0; level <= ISAL_DEF_MAX_LEVEL; ++level) {
    std::uint64_t bytes = 0;
    bool ended = true;
    const auto start = Clock::now();
    for (const std::string& block : blocks) {
      const std::size_t produced = isal_block(block, level, out);
      ended = ended && produced != 0;
      bytes += produced;
    }
    const double s = seconds_since(start);
    std::printf("ISA-L nivel %u:      %6.1f MB/s, %5.2f %% del XML%s\n", level, mb / s,
                100.0 * static_cast<double>(bytes) / static_cast<double>(xml_bytes),
                ended ? "" : " (algún bloque sin terminar)");
  }
  return 0;
}
