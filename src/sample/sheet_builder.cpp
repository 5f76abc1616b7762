// Column-wise construction of the sample sheets (see the header).
#include "sample/sheet_builder.hpp"

#include "table/error.hpp"

namespace brae::sample {

// Collects cells in one vector per column and moves them whole into a Table. Callers push cells
// through column(), close each row with end_row() and call build() last.
SheetBuilder::SheetBuilder(std::string sheet, std::vector<std::string> columns,
                           std::size_t expected_rows)
    : sheet_(std::move(sheet)), names_(std::move(columns)), columns_(names_.size()) {
  for (Column& column : columns_)
    column.reserve(expected_rows);
}

Column& SheetBuilder::column(std::string_view name) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return columns_[i];
  }
  throw Error("La hoja de ejemplo " + sheet_ + " no tiene la columna " + std::string(name));
}

void SheetBuilder::end_row() {
  ++rows_;
  for (Column& column : columns_) {
    // Adds at most one cell per column, so a row must be closed before the next begins or the
    // columns lose step.
    if (column.size() < rows_) column.emplace_back();
  }
}

Table SheetBuilder::build() {
  Table table(sheet_);
  if (names_.empty()) return table;
  table.set(names_[0], std::move(columns_[0]));  // sets the row count
  for (std::size_t i = 1; i < names_.size(); ++i)
    table.set(names_[i], std::move(columns_[i]));
  // Without names, column() throws for any name from here on.
  names_.clear();
  columns_.clear();
  rows_ = 0;
  return table;
}

}  // namespace brae::sample
