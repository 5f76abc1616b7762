// Small tables for tests, built row by row from cells, and cells printed by
// gtest with their kind, so that 2, 2.0 and "2" never look alike in a failure.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace brae {

inline void PrintTo(const Cell& cell, std::ostream* os) {
  static const char* const kinds[] = {"empty", "int", "float", "text"};
  *os << kinds[static_cast<int>(cell.kind())] << ":" << plain_text(cell);
}

namespace testing {

inline Table make_table(const std::string& name, const std::vector<std::string>& columns,
                        const std::vector<std::vector<Cell>>& rows) {
  Table table(name, columns);
  for (const auto& row : rows)
    table.add_row(row);
  return table;
}

}  // namespace testing
}  // namespace brae
