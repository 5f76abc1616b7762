// Small tables for the valuation tests: built from rows of cells and read back
// column by column.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/workbook.hpp"
#include "table_of_rows.hpp"

namespace brae {

namespace testing_tables {

using testing::make_table;

inline std::vector<Cell> cells(const Table& table, std::string_view column) {
  const Column& c = table[column];
  return std::vector<Cell>(c.begin(), c.end());
}

//! Tables equal in name-free content: columns in order, then every cell.
inline void expect_same_content(const Table& a, const Table& b) {
  ASSERT_EQ(a.columns(), b.columns());
  ASSERT_EQ(a.rows(), b.rows());
  for (const std::string& column : a.columns()) {
    SCOPED_TRACE(column);
    EXPECT_EQ(cells(a, column), cells(b, column));
  }
}

inline void expect_same_content(const Workbook& a, const Workbook& b) {
  ASSERT_EQ(a.sheet_names(), b.sheet_names());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a.sheet_names()[i]);
    expect_same_content(a.at(i), b.at(i));
  }
}

}  // namespace testing_tables
}  // namespace brae
