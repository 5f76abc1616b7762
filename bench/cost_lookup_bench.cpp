// Benchmark of the installation-cost lookup and the cleaning that follows it,
// on a generated substation sheet of 500,000 rows valued against the shipped
// catalogues (app/aux_files, read from the repository folder).
//
// The sheet comes from splitmix64 of the row number, so
// bench/cost_lookup_pandas.py builds exactly the same one; each benchmark
// reports a "check" counter (rows and the sum of the cleaned installed value)
// that the pandas script reports too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "reference/catalogues.hpp"
#include "valuation/cleaning.hpp"

namespace brae {
namespace {

constexpr std::size_t kRows = 500'000;
constexpr std::uint64_t kStrOneIn = 4;       // a quarter of the rows built under "*S*"
constexpr std::uint64_t kUnknownOneIn = 50;  // 2 % of codes in no catalogue
constexpr const char* kSheet = "formato6_UC_SE";

std::uint64_t splitmix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t word(std::uint64_t seed, std::uint64_t row) {
  return splitmix64((seed << 32) + row);
}

const reference::Catalogues& catalogues() {
  static const reference::Catalogues loaded = reference::load_catalogues("app/aux_files");
  return loaded;
}

//! Rows of a substation sheet: codes drawn from the chapter-14 catalogue in file
//! order, some unknown, some under "*S*".
const Table& sheet() {
  static const Table table = [] {
    const Column& codes = catalogues().UC_cap14_df["Unidad Constructiva"];
    Column id, type, code, str, rpp;
    for (Column* c : {&id, &type, &code, &str, &rpp})
      c->reserve(kRows);
    for (std::size_t r = 0; r < kRows; ++r) {
      id.emplace_back(static_cast<long long>(r));
      type.emplace_back("INVA");
      if (word(3, r) % kUnknownOneIn == 0) {
        code.emplace_back("N9X" + std::to_string(r % 100));
      } else {
        code.push_back(codes[word(1, r) % codes.size()]);
      }
      str.emplace_back(word(2, r) % kStrOneIn == 0 ? "*S*" : "N");
      rpp.emplace_back(static_cast<double>(word(4, r) % 1000) / 10.0);
    }
    Table t(kSheet);
    t.set("IUA ajustado", std::move(id));
    t.set("Tipo Inventario", std::move(type));
    t.set("Unidad Constructiva", std::move(code));
    t.set("STR construcción", std::move(str));
    t.set("RPP", std::move(rpp));
    return t;
  }();
  return table;
}

void BM_CostLookup(benchmark::State& state) {
  const Table& input = sheet();
  double check = 0;
  for (auto _ : state) {
    Table joined = reference::df_cost_inst(catalogues(), input, kSheet);
    benchmark::DoNotOptimize(joined);
    check = static_cast<double>(joined.rows());
  }
  state.counters["check"] = check;
}
BENCHMARK(BM_CostLookup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CostLookupAndCleaning(benchmark::State& state) {
  const Table& input = sheet();
  double check = 0;
  for (auto _ : state) {
    Table joined = reference::df_cost_inst(catalogues(), input, kSheet);
    std::ostringstream warnings;
    valuation::clean_cols(joined, {"ValorInstalado", "RPP", "AreaReconocida"}, kSheet, warnings);
    const Cell total = sum(joined["ValorInstalado"]);
    check = static_cast<double>(joined.rows()) + total.as_double();
  }
  state.counters["check"] = check;
}
BENCHMARK(BM_CostLookupAndCleaning)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace brae

BENCHMARK_MAIN();
