// Small tables for the summary tests: sheets built row by row, and reading one
// cell of a summary table by category and column.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/parameters.hpp"
#include "table/workbook.hpp"
#include "table_of_rows.hpp"

namespace brae::summary::testing {

inline const Cell kEmpty{};

using ::brae::testing::make_table;

//! A valued inventory named `file` whose eleven sheets have `columns` and no rows.
inline Workbook inventory_without_rows(const std::string& file,
                                       const std::vector<std::string>& columns) {
  Workbook dfs(file);
  for (const std::string& sheet : reference::format_inv())
    dfs.add(sheet, Table(sheet, columns));
  return dfs;
}

//! The cell of a summary table at a category and column; fails the test when
//! the category has no row or the column is missing.
inline Cell summary_cell(const Table& summary, const Cell& category, const std::string& column) {
  const Column& categories = summary["Categoria"];
  for (std::size_t row = 0; row < categories.size(); ++row) {
    if (categories[row] == category) return summary.at(row, column);
  }
  ADD_FAILURE() << "no row for category " << plain_text(category) << " in " << summary.name();
  return {};
}

//! The categories of a summary table, in row order, as plain texts.
inline std::vector<std::string> categories_of(const Table& summary) {
  std::vector<std::string> texts;
  for (const Cell& category : summary["Categoria"])
    texts.push_back(plain_text(category));
  return texts;
}

//! True when every cell of the 12 by 7 block is whole 0.
inline bool all_zeros(const Table& summary) {
  if (summary.rows() != 12 || summary.width() != 8) return false;
  for (std::size_t c = 1; c < summary.width(); ++c) {
    for (const Cell& cell : summary.column(c)) {
      if (!cell.is_number() || cell.as_double() != 0.0) return false;
    }
  }
  return true;
}

}  // namespace brae::summary::testing
