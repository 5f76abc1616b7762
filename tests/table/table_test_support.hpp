// Helpers for the table tests: build a table from named columns and show cells
// with their kind, so that 2, 2.0 and "2" never look alike in a failure.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "table/table.hpp"

namespace brae::testing {

//! A cell as the tests compare it: empty "∅", a whole number "2", a fraction
//! "2.0", a text in quotes "\"2\"".
inline std::string shown(const Cell& c) {
  if (c.empty()) return "∅";
  if (c.is_text()) return "\"" + std::string(c.as_text()) + "\"";
  return plain_text(c);
}

inline std::vector<std::string> shown(const Column& column) {
  std::vector<std::string> out;
  for (const Cell& c : column)
    out.push_back(shown(c));
  return out;
}

inline Table make_table(std::string name, std::vector<std::pair<std::string, Column>> columns) {
  Table table(std::move(name));
  for (auto& [column, values] : columns)
    table.set(column, std::move(values));
  return table;
}

//! Every row of a table, cells shown and joined by " | ".
inline std::vector<std::string> shown_rows(const Table& table) {
  std::vector<std::string> rows;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    std::string row;
    for (std::size_t c = 0; c < table.width(); ++c) {
      if (c > 0) row += " | ";
      row += shown(table.column(c)[r]);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace brae::testing
