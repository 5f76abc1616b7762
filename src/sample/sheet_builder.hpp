// A table under construction, one row at a time but stored by column: the
// columns are fixed and reserved up front, a row sets the cells it has and
// end_row() leaves the others empty, and build() hands the columns to a Table
// whole. This keeps a million-row sheet to one allocation per column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace brae::sample {

class SheetBuilder {
 public:
  SheetBuilder(std::string sheet, std::vector<std::string> columns, std::size_t expected_rows);

  //! The column of that name; an Error for a name the sheet does not have. The
  //! reference stays valid until build().
  Column& column(std::string_view name);
  //! Closes the current row: every column that got no cell gets an empty one.
  void end_row();
  std::size_t rows() const noexcept { return rows_; }

  //! The finished table (the builder is left empty).
  Table build();

 private:
  std::string sheet_;
  std::vector<std::string> names_;
  std::vector<Column> columns_;
  std::size_t rows_ = 0;
};

}  // namespace brae::sample
