// Benchmarks of the table facility on generated inventories: a left join on a
// text key, a pivot sum, a filter, a column product, and the memory of a wide
// mixed table.
//
// The data come from splitmix64 of the row number, so bench/table_pandas.py
// builds exactly the same tables; each benchmark reports a "check" counter
// (a sum over its result) that the pandas script reports too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "table/table.hpp"

namespace brae {
namespace {

constexpr std::size_t kRows = 1'000'000;
constexpr std::size_t kRightRows = 100'000;
// Left keys range over 120,000 identifiers, so about one left row in six finds
// no right row.
constexpr std::uint64_t kLeftKeyRange = 120'000;
constexpr std::size_t kWideColumns = 30;
constexpr std::uint64_t kEmptyOneIn = 20;  // share of empty cells: 5 %

std::uint64_t splitmix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The random word of row `row` of column `seed`.
std::uint64_t word(std::uint64_t seed, std::uint64_t row) {
  return splitmix64((seed << 32) + row);
}

// A fraction in [0, 1) from the top 53 bits.
double unit(std::uint64_t w) {
  return static_cast<double>(w >> 11) * 0x1.0p-53;
}

std::string identifier(std::uint64_t n) {
  return "IUA-" + std::to_string(n);
}

Table join_left() {
  Column key, amount, year;
  key.reserve(kRows);
  amount.reserve(kRows);
  year.reserve(kRows);
  for (std::size_t r = 0; r < kRows; ++r) {
    key.emplace_back(identifier(word(1, r) % kLeftKeyRange));
    amount.emplace_back(unit(word(2, r)) * 1000.0);
    year.emplace_back(static_cast<long long>(2000 + word(3, r) % 26));
  }
  Table t("BRAFO");
  t.set("IUA ajustado", std::move(key));
  t.set("Valor", std::move(amount));
  t.set("Año", std::move(year));
  return t;
}

Table join_right() {
  Column key, year, type;
  key.reserve(kRightRows);
  year.reserve(kRightRows);
  type.reserve(kRightRows);
  for (std::size_t r = 0; r < kRightRows; ++r) {
    key.emplace_back(identifier(r));
    year.emplace_back(static_cast<long long>(1990 + word(4, r) % 30));
    type.emplace_back(word(5, r) % 2 ? "Tipo A" : "Tipo B");
  }
  Table t("BRA0");
  t.set("IUA ajustado", std::move(key));
  t.set("Año BRA0", std::move(year));
  t.set("Tipo inversión", std::move(type));
  return t;
}

// Rows of a valued sheet: category 0..12, level 1..4, year 2019..2025, value
// with 5 % empty cells, inventory type, and two factors.
Table valued_sheet() {
  static const char* const kTypes[] = {"INVA", "INVTR", "BRAFO"};
  Column category, level, year, value, type, a, b;
  for (Column* c : {&category, &level, &year, &value, &type, &a, &b})
    c->reserve(kRows);
  for (std::size_t r = 0; r < kRows; ++r) {
    category.emplace_back(static_cast<long long>(word(10, r) % 13));
    level.emplace_back(static_cast<long long>(1 + word(11, r) % 4));
    year.emplace_back(static_cast<long long>(2019 + word(12, r) % 7));
    std::uint64_t w = word(13, r);
    value.push_back(w % kEmptyOneIn == 0 ? Cell() : Cell(unit(w) * 1e6));
    type.emplace_back(kTypes[word(14, r) % 3]);
    std::uint64_t wa = word(15, r);
    a.push_back(wa % kEmptyOneIn == 0 ? Cell() : Cell(unit(wa)));
    b.emplace_back(unit(word(16, r)) * 100.0);
  }
  Table t("formato9_UC_equipos_SE");
  t.set("Categoria", std::move(category));
  t.set("NT", std::move(level));
  t.set("Año entrada operación", std::move(year));
  t.set("ValorReconocido", std::move(value));
  t.set("Tipo Inventario", std::move(type));
  t.set("Fracción costo", std::move(a));
  t.set("RPP", std::move(b));
  return t;
}

double sum_of(const Column& c) {
  Cell s = sum(c);
  return s.empty() ? 0.0 : s.as_double();
}

void BM_LeftJoin(benchmark::State& state) {
  Table left = join_left();
  Table right = join_right();
  JoinOptions options;
  options.marker = "_merge";
  for (auto _ : state) {
    Table joined = left_join(left, right, {"IUA ajustado"}, options);
    benchmark::DoNotOptimize(joined);
  }
  state.counters["check"] = sum_of(left_join(left, right, {"IUA ajustado"}, options)["Año BRA0"]);
}
BENCHMARK(BM_LeftJoin)->Unit(benchmark::kMillisecond);

void BM_PivotSum(benchmark::State& state) {
  Table sheet = valued_sheet();
  PivotSettings settings;
  settings.index = {"Categoria", "NT"};
  settings.values = "ValorReconocido";
  settings.spread = "Año entrada operación";
  for (auto _ : state) {
    Table p = pivot(sheet, settings);
    benchmark::DoNotOptimize(p);
  }
  Table p = pivot(sheet, settings);
  state.counters["check"] = sum_of(p["2019"]) + static_cast<double>(p.rows());
}
BENCHMARK(BM_PivotSum)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
  Table sheet = valued_sheet();
  const Cell brafo_type("BRAFO");
  for (auto _ : state) {
    Table brafo = sheet.filter(eq(sheet["Tipo Inventario"], brafo_type));
    benchmark::DoNotOptimize(brafo);
  }
  state.counters["check"] =
      static_cast<double>(sheet.filter(eq(sheet["Tipo Inventario"], brafo_type)).rows());
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_ColumnProduct(benchmark::State& state) {
  Table sheet = valued_sheet();
  for (auto _ : state) {
    Column product = sheet["ValorReconocido"] * sheet["Fracción costo"];
    benchmark::DoNotOptimize(product);
  }
  state.counters["check"] =
      static_cast<double>(count(sheet["ValorReconocido"] * sheet["Fracción costo"]));
}
BENCHMARK(BM_ColumnProduct)->Unit(benchmark::kMillisecond);

// A 1,000,000 x 30 table: ten columns of fractions, ten of whole numbers and
// ten of short texts, each with 5 % empty cells.
Table wide_table() {
  static const char* const kCodes[] = {"N4L93", "N0P13", "INVA", "BRAFO", "Tipo A", "N2S45"};
  Table t("amplia");
  for (std::size_t c = 0; c < kWideColumns; ++c) {
    Column column;
    column.reserve(kRows);
    for (std::size_t r = 0; r < kRows; ++r) {
      std::uint64_t w = word(100 + c, r);
      if (w % kEmptyOneIn == 0) {
        column.emplace_back();
      } else if (c % 3 == 0) {
        column.emplace_back(unit(w) * 1e4);
      } else if (c % 3 == 1) {
        column.emplace_back(static_cast<long long>(w % 100000));
      } else {
        column.emplace_back(kCodes[(w >> 8) % 6]);
      }
    }
    t.set("c" + std::to_string(c), std::move(column));
  }
  return t;
}

void BM_WideTableMemory(benchmark::State& state) {
  double bytes_per_cell = 0;
  for (auto _ : state) {
    Table t = wide_table();
    bytes_per_cell =
        static_cast<double>(t.memory_bytes()) / static_cast<double>(t.rows() * t.width());
    benchmark::DoNotOptimize(t);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["bytes_per_cell"] = bytes_per_cell;
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WideTableMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace brae

BENCHMARK_MAIN();
