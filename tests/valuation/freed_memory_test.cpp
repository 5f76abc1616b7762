// When the memory of dropped tables is worth giving back: once the tables noted
// since the last time reach the amount, counting then from zero, and exactly
// as often when threads note at once; what a table's or workbook's cells hold.
#include "valuation/freed_memory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace brae::valuation {
namespace {

TEST(FreedMemory, WorthGivingBackOnceTheDroppedTablesReachTheAmount) {
  struct Case {
    const char* what;
    std::vector<std::size_t> notes;
    std::vector<bool> told;
  };
  const std::vector<Case> cases = {
      {"small tables add up", {40, 40, 40, 40}, {false, false, true, false}},
      {"exactly the amount", {100, 100}, {true, true}},
      {"one table beyond it", {250, 1, 99}, {true, false, true}},
      {"the excess is not carried over", {99, 150, 60, 39}, {false, true, false, false}},
      {"nothing dropped", {0, 0, 100, 0}, {false, false, true, false}},
  };
  for (const Case& c : cases) {
    FreedMemory freed(100);
    std::vector<bool> told;
    for (std::size_t bytes : c.notes)
      told.push_back(freed.note_dropped(bytes));
    EXPECT_EQ(told, c.told) << c.what;
  }
}

TEST(FreedMemory, ThreadsNotingAtOnceAreToldAsOftenAsOneThreadWouldBe) {
  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kNotes = 20'000;
  constexpr std::size_t kNotesWorthIt = 7;  // 7 x 3 bytes reach 21
  FreedMemory freed(3 * kNotesWorthIt);
  std::atomic<std::size_t> told{0};
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i = 0; i < kNotes; ++i) {
        if (freed.note_dropped(3)) told.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(told.load(), kThreads * kNotes / kNotesWorthIt);
}

TEST(FreedMemory, CellBytesCountEveryCellOfTheTable) {
  Table table("hoja", {"a", "b", "c"});
  EXPECT_EQ(cell_bytes(table), 0u);
  for (int row = 0; row < 5; ++row)
    table.add_row({Cell(row), Cell("un texto más largo que catorce"), Cell()});
  EXPECT_EQ(cell_bytes(table), 5u * 3u * sizeof(Cell));
  Workbook workbook;
  EXPECT_EQ(cell_bytes(workbook), 0u);
  workbook.add("hoja", table);
  workbook.add("otra", Table("otra", {"x"}));
  workbook.add("tercera", table.filter(Mask{1, 0, 1, 0, 0}));
  EXPECT_EQ(cell_bytes(workbook), (5u + 2u) * 3u * sizeof(Cell));
}

}  // namespace
}  // namespace brae::valuation
