// Module 1 for several clients at once, as the server runs it: each client's
// run reads the uploaded inventory from memory, values it and writes the valued
// workbook in memory (value_upload) on a thread of its own, like a server
// worker. Reports the wall time of the round, the most threads the process had
// at once (sampled from /proc every millisecond) and a digest of the content
// of each valued workbook (its sheets, columns and cells with their kinds, not
// its zip bytes, which carry the time of writing), so that runs of two builds
// can be compared.
//
//   concurrent_runs_bench DIR CATALOGUE_DIR CLIENTS [ROUNDS]
//
// DIR holds an operator of `valorador ejemplo` (BRA0.xlsx, Listas.xlsx,
// ORDEMO_inventario_BRAE.xlsx). With ROUNDS > 1 the round is repeated and the
// median time is reported.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reference/catalogues.hpp"
#include "valuation/valuation.hpp"
#include "xlsx/reader.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

std::size_t threads_now() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoul(line.substr(8));
  }
  return 0;
}

std::size_t content_digest(const std::string& xlsx) {
  const brae::Workbook workbook = brae::xlsx::read_workbook_bytes(xlsx, "valorado.xlsx");
  std::string text;
  for (std::size_t s = 0; s < workbook.size(); ++s) {
    const brae::Table& table = workbook.at(s);
    text += workbook.sheet_names()[s] + "\n";
    for (std::size_t c = 0; c < table.width(); ++c) {
      text += table.columns()[c] + ":";
      for (const brae::Cell& cell : table.column(c)) {
        text += std::to_string(static_cast<int>(cell.kind())) + brae::plain_text(cell) + ";";
      }
    }
  }
  return std::hash<std::string>{}(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "Uso: concurrent_runs_bench DIR CATALOGOS CLIENTES [RONDAS]\n";
    return 2;
  }
  const fs::path dir = argv[1];
  const auto catalogues = brae::reference::load_catalogues(argv[2]);
  const int clients = std::stoi(argv[3]);
  const int rounds = argc > 4 ? std::stoi(argv[4]) : 1;
  brae::valuation::ReferenceInputs inputs;
  inputs.bra0 =
      std::make_shared<const brae::Workbook>(brae::xlsx::read_workbook_file(dir / "BRA0.xlsx"));
  inputs.listas =
      std::make_shared<const brae::Workbook>(brae::xlsx::read_workbook_file(dir / "Listas.xlsx"));
  const std::string upload = file_bytes(dir / "ORDEMO_inventario_BRAE.xlsx");

  std::vector<double> times;
  std::size_t peak = 0;
  std::set<std::size_t> digests;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<bool> done{false};
    std::atomic<std::size_t> round_peak{threads_now()};
    std::thread sampler([&] {
      while (!done) {
        round_peak = std::max(round_peak.load(), threads_now());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    std::vector<std::string> valued(static_cast<std::size_t>(clients));
    const auto start = Clock::now();
    std::vector<std::thread> runs;
    for (int c = 0; c < clients; ++c) {
      runs.emplace_back([&, c] {
        std::ostringstream console;
        valued[static_cast<std::size_t>(c)] =
            brae::valuation::value_upload(upload, "ORDEMO_inventario_BRAE.xlsx", inputs, catalogues,
                                          console)
                .bytes;
      });
    }
    for (std::thread& run : runs)
      run.join();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    done = true;
    sampler.join();
    peak = std::max(peak, round_peak.load());
    for (const std::string& bytes : valued)
      digests.insert(content_digest(bytes));
  }
  std::sort(times.begin(), times.end());
  std::printf("clientes %d: %.2f s por ronda (mediana de %d), como mucho %zu hilos a la vez\n",
              clients, times[times.size() / 2], rounds, peak);
  for (std::size_t digest : digests)
    std::printf("  resultado %016zx\n", digest);
  return digests.size() == 1 ? 0 : 1;
}
