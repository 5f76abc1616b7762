// Reading a workbook: its parts located through the relationships, the shared
// strings and date styles read once, then the requested sheets, each into its
// own table, several at once (parallel_sheets.hpp), each handed on in workbook
// order once it is settled.
#include "xlsx/reader.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

#include "table/error.hpp"
#include "xlsx/cell_styles.hpp"
#include "xlsx/parallel_sheets.hpp"
#include "xlsx/read_budget.hpp"
#include "xlsx/shared_strings.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/workbook_parts.hpp"
#include "xlsx/zip_package.hpp"

namespace brae::xlsx {
namespace {

// Both entry points open a package under its display name and end in read_package(), which
// resolves the sheets asked for, loads what they share and then builds one table per sheet. Names
// are resolved before the shared strings are read, so a wrong name fails early. One budget is
// passed first to the strings and then to the sheets, so what the strings take is no longer there
// for the cells. The first failure ends the read with no partial workbook.
std::string sheet_list(const std::vector<SheetPart>& sheets) {
  std::string out;
  for (const auto& s : sheets) {
    if (!out.empty()) out += ", ";
    out += in_quotes(s.name);
  }
  return out.empty() ? "ninguna" : out;
}

void read_package(ZipPackage& package, const ReadOptions& options, const SettledSheet& settled) {
  const WorkbookParts parts = locate_parts(package);
  std::vector<const SheetPart*> chosen;
  if (options.sheets) {
    for (const std::string& wanted : *options.sheets) {
      const auto found = std::find_if(parts.sheets.begin(), parts.sheets.end(),
                                      [&](const SheetPart& s) { return s.name == wanted; });
      if (found == parts.sheets.end()) {
        package.fail("no tiene la hoja " + in_quotes(wanted) +
                     " (hojas del libro: " + sheet_list(parts.sheets) + ").");
      }
      chosen.push_back(&*found);
    }
  } else {
    for (const SheetPart& s : parts.sheets)
      chosen.push_back(&s);
  }

  ReadBudget budget(options.memory_limit);
  std::vector<Cell> shared;
  if (parts.shared_strings) shared = read_shared_strings(package, *parts.shared_strings, budget);
  DateStyles styles;
  if (parts.styles) styles = read_date_styles(package, *parts.styles);

  std::vector<std::uint64_t> sizes;
  for (const SheetPart* sheet : chosen)
    sizes.push_back(sheet->part.empty() ? 0 : package.declared_size(sheet->part));
  std::vector<std::optional<Table>> tables(chosen.size());
  // Sheets are handed on in workbook order, each once, as soon as nothing a
  // later sheet comes to can change them.
  std::mutex handing;
  std::size_t handed = 0;
  const auto hand_on_up_to = [&](std::size_t end) {
    const std::lock_guard<std::mutex> lock(handing);
    for (; handed < end; ++handed) {
      settled(handed, std::move(*tables[handed]));
      tables[handed].reset();
    }
  };
  const auto read_one = [&](std::size_t i, ReadBudget& taken_from) {
    const SheetPart& sheet = *chosen[i];
    if (sheet.part.empty() || !package.has(sheet.part)) {
      package.fail("está incompleto: no se encuentra la parte de la hoja " + in_quotes(sheet.name) +
                   (sheet.part.empty() ? "" : " (" + in_quotes(sheet.part) + ")") + ".");
    }
    tables[i] =
        read_sheet(package, sheet.name, sheet.part, {shared, styles, parts.date1904, taken_from});
  };
  const std::uint64_t counted_before_sheets = budget.used();
  const std::uint64_t inflated_before_sheets = package.inflated_bytes();
  SheetBudgets accounts(budget, chosen.size(), [&](std::size_t i) { tables[i].reset(); });
  std::vector<std::exception_ptr> failures(chosen.size());
  const auto read_at_once = [&](std::size_t i) {
    if (!accounts.wanted(i)) return;
    try {
      read_one(i, accounts[i]);
    } catch (...) {
      failures[i] = std::current_exception();
      tables[i].reset();
      accounts.ended(i);
      throw;
    }
    if (!accounts.read_whole(i)) {
      tables[i].reset();
      accounts.ended(i);
      return;
    }
    hand_on_up_to(accounts.settled());
  };
  bool at_once = false;
  try {
    read_sheets_at_once(sizes, read_at_once, &at_once);
  } catch (const Error&) {
    if (!at_once) throw;
  }
  if (at_once) {
    // Sheets read at once share what the whole read may hold: keep what a read
    // of them one after another would come to, up to the first sheet that
    // depended on the threads, and read from there one after another.
    std::uint64_t counted = counted_before_sheets;
    std::uint64_t inflated = inflated_before_sheets;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const bool kept = accounts.as_one_after_another(i, counted);
      if ((i < handed || tables[i]) && kept) {
        counted += accounts[i].used();
        inflated += sizes[i];
        hand_on_up_to(i + 1);
        continue;
      }
      // The workbook's cap on inflated bytes, met at once, may have been met
      // elsewhere one after another.
      if (failures[i] && kept && !package.total_refused()) std::rethrow_exception(failures[i]);
      for (std::size_t later = i; later < chosen.size(); ++later)
        tables[later].reset();
      budget.rewind(counted);
      package.rewind_inflated_bytes(inflated);
      for (std::size_t later = i; later < chosen.size(); ++later) {
        read_one(later, budget);
        hand_on_up_to(later + 1);
      }
      break;
    }
  }

  // Read one after another, every sheet was handed on as it was read.
  hand_on_up_to(chosen.size());
}

Workbook read_whole_package(ZipPackage& package, const ReadOptions& options) {
  std::vector<Table> tables;
  read_package(package, options,
               [&](std::size_t, Table table) { tables.push_back(std::move(table)); });
  Workbook workbook(package.display_name());
  for (Table& table : tables) {
    std::string name = table.name();
    workbook.add(std::move(name), std::move(table));
  }
  return workbook;
}

}  // namespace

Workbook read_workbook_file(const std::filesystem::path& path, const ReadOptions& options,
                            std::string display_name) {
  if (display_name.empty()) display_name = path.filename().string();
  ZipPackage package = ZipPackage::open_file(path, std::move(display_name));
  return read_whole_package(package, options);
}

Workbook read_workbook_bytes(std::string_view bytes, std::string display_name,
                             const ReadOptions& options) {
  ZipPackage package = ZipPackage::open_bytes(bytes, std::move(display_name));
  return read_whole_package(package, options);
}

void read_workbook_bytes(std::string_view bytes, std::string display_name,
                         const ReadOptions& options, const SettledSheet& settled) {
  ZipPackage package = ZipPackage::open_bytes(bytes, std::move(display_name));
  read_package(package, options, settled);
}

}  // namespace brae::xlsx
