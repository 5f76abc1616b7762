// The worksheet reader: a part's bytes scanned into its builder, on one
// thread or, for a large part, its rows on several (row_chunks.hpp).
#include "xlsx/sheet_reader.hpp"

#include <unordered_map>

#include "table/error.hpp"
#include "xlsx/row_chunks.hpp"
#include "xlsx/sheet_builder.hpp"
#include "xlsx/sheet_scanner.hpp"

namespace brae::xlsx {

// There is no digit 0, hence the c - 1: column 28 gives 27 % 26 = 1, B, then 27 / 26 = 1, A, so
// AB; column 26 gives just Z.
std::string cell_reference(std::uint32_t column, std::uint32_t row) {
  std::string letters;
  for (std::uint32_t c = column; c > 0; c = (c - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  }
  return letters + std::to_string(row);
}

// Gives empty names their position, counted from 0, then makes repeats unique from left to right,
// the first holder keeping its name. The filling comes first, so a header that already reads
// "Unnamed: 1" takes part in the same count.
std::vector<std::string> unique_column_names(std::vector<std::string> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) names[i] = "Unnamed: " + std::to_string(i);
  }
  std::unordered_map<std::string, std::size_t> counts;
  for (auto& name : names) {
    std::size_t seen = counts[name];
    while (seen > 0) {
      counts[name] = seen + 1;
      // The new name may be taken too, so it is looked up in turn: a, a.1, a gives a, a.1, a.1.1,
      // while a, a, a gives a, a.1, a.2.
      name = name + "." + std::to_string(seen);
      seen = counts[name];
    }
    counts[name] = seen + 1;
  }
  return names;
}

Table read_sheet(ZipPackage& package, const std::string& sheet, const std::string& part,
                 const SheetSources& sources) {
  const ScanFailure fail = [&](const std::string& problem) {
    package.fail("tiene un problema en la hoja " + in_quotes(sheet) + " (parte " + in_quotes(part) +
                 "): " + problem + ".");
  };
  const ScanFailure refuse = [&](const std::string& where) {
    package.fail(sources.budget.refusal(where));
  };
  PartReader input = package.open_part(part);
  ReadAhead inflated(input);
  SheetBuilder builder(sheet, sources, fail, refuse);
  if (inflated.size_hint() >= row_chunks_from_bytes()) {
    scan_in_row_chunks(inflated, builder, sheet, sources, fail);
  } else {
    InflatedInput bytes(inflated);
    SheetScanner scanner(bytes, fail);
    scanner.run(builder);
  }
  return builder.build();
}

}  // namespace brae::xlsx
