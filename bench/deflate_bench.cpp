// zlib and libdeflate side by side on the worksheet XML the writer makes of a
// workbook: each sheet's XML cut into the writer's blocks, every block
// compressed on one thread as the writer would (zlib ended by a sync flush;
// libdeflate made continuable by walking its stream), each level timed in the
// same run. Prints speed (MB of XML a second) and size (% of the XML); for
// libdeflate also the share of its time the walk takes.
//
//   deflate_bench WORKBOOK
#include <libdeflate.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "xlsx/deflate_stream_end.hpp"
#include "xlsx/reader.hpp"
#include "xlsx/sheet_xml_writer.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "uso: deflate_bench LIBRO\n";
    return 2;
  }
  const brae::Workbook book = brae::xlsx::read_workbook_file(argv[1]);
  std::vector<std::string> blocks;
  std::uint64_t xml_bytes = 0;
  for (std::size_t s = 0; s < book.size(); ++s) {
    brae::xlsx::SheetXmlWriter xml(book.at(s), false);
    for (std::size_t b = 0; b < xml.block_count(); ++b) {
      xml.append_block(blocks.emplace_back(), b);
      xml_bytes += blocks.back().size();
    }
  }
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
  return 0;
}
