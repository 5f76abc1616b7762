// Table: columns by name, row labels, and the in-place changes of a table.
//
// Invariants: names_ and data_ have the same length; every column holds
// labels_.size() cells. Column positions are found by a scan of the names, as
// sheets have tens of columns, not thousands.
#include "table/table.hpp"

#include <algorithm>
#include <numeric>

#include "table/error_place.hpp"
#include "table/length_check.hpp"
#include "table/table_errors.hpp"

namespace brae {

namespace {

// Looks up and edits a table held as parallel vectors: names, columns and, once some header was a
// number, one flag per column. An edit that adds, drops or moves a column must do the same to each
// of them, or positions stop matching. The row count is the number of labels, so a table without
// columns can still have rows. Lookups by name go through position(), where the first match wins.
std::vector<std::int64_t> row_numbers(std::size_t n) {
  std::vector<std::int64_t> labels(n);
  std::iota(labels.begin(), labels.end(), std::int64_t{0});
  return labels;
}

}  // namespace

Table::Table(std::string name, const std::vector<std::string>& columns)
    : name_(std::move(name)), names_(columns), data_(columns.size()) {}

Table Table::from_columns(std::string name, std::vector<std::string> names,
                          std::vector<Column> columns, std::vector<std::int64_t> labels) {
  // Both checks run before anything is moved into the table. Without columns the labels are not
  // checked against anything, and they alone give the row count.
  detail::require_same_length(names.size(), columns.size(), "columnas y nombres");
  for (const Column& column : columns) {
    detail::require_same_length(column.size(), labels.size(), "columna de tabla");
  }
  Table out(std::move(name));
  out.names_ = std::move(names);
  out.data_ = std::move(columns);
  out.labels_ = std::move(labels);
  return out;
}

bool Table::has(std::string_view column) const noexcept {
  return position(column) != npos;
}

std::size_t Table::position(std::string_view column) const noexcept {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == column) return i;
  }
  return npos;
}

// With a text "2017" at position 3 and a number 2017 at position 5, asking for the number gives 5,
// while the lookup by name alone gives 3.
std::size_t Table::position(std::string_view column, bool number) const noexcept {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == column && name_is_number(i) == number) return i;
  }
  return npos;
}

void Table::set_name_is_number(std::size_t position, bool number) {
  // An empty flag vector already means that every name is a text, so clearing a flag there does
  // nothing, and the position is not even checked. The first number creates a flag for every
  // column; from then on a position out of range throws.
  if (number_names_.empty()) {
    if (!number) return;
    number_names_.assign(names_.size(), false);
  }
  number_names_.at(position) = number;
}

void Table::append(std::string_view column, Column values, bool number) {
  // The first column may set the row count: three values on a table with no columns give labels 0,
  // 1, 2. When the length already agrees, the existing labels stay.
  if (names_.empty() && values.size() != rows()) labels_ = row_numbers(values.size());
  detail::require_same_length(values.size(), rows(), "columna nueva");
  names_.emplace_back(column);
  data_.push_back(std::move(values));
  // The flags grow to the new width before the new one is set. If there are none yet,
  // set_name_is_number creates them from names_, which already includes this column.
  if (!number_names_.empty()) number_names_.push_back(false);
  set_name_is_number(names_.size() - 1, number);
}

const Column& Table::operator[](std::string_view column) const {
  std::size_t p = position(column);
  if (p == npos) detail::missing_column(name_, column);
  return data_[p];
}

std::span<Cell> Table::cells(std::string_view column) {
  std::size_t p = position(column);
  if (p == npos) detail::missing_column(name_, column);
  return cells(p);
}

const Cell& Table::at(std::size_t row, std::string_view column) const {
  const Column& values = (*this)[column];
  if (row >= values.size()) {
    throw Error("fila " + std::to_string(row) + " fuera de la tabla" +
                (name_.empty() ? std::string() : " de la hoja \"" + name_ + "\"") + " (" +
                std::to_string(values.size()) + " filas)");
  }
  return values[row];
}

void Table::require(std::initializer_list<std::string_view> columns) const {
  for (std::string_view column : columns) {
    if (!has(column)) detail::missing_column(name_, column);
  }
}

void Table::require(const std::vector<std::string>& columns) const {
  for (const std::string& column : columns) {
    if (!has(column)) detail::missing_column(name_, column);
  }
}

void Table::require_numbers(std::string_view column) const {
  const Column& values = (*this)[column];
  // Stops at the first text from the top, so the error names that row even when several hold
  // texts.
  for (std::size_t r = 0; r < values.size(); ++r) {
    if (!values[r].is_text()) continue;
    throw ErrorPlace().sheet(name_).column(column).row(*this, r).value(values[r]).error(
        "no es un número");
  }
}

void Table::set_labels(std::vector<std::int64_t> labels) {
  // With columns present, labels of another length would change rows() without changing the cells.
  // Without columns, any length is accepted and becomes the row count.
  if (!names_.empty()) detail::require_same_length(labels.size(), rows(), "etiquetas de fila");
  labels_ = std::move(labels);
}

void Table::relabel() {
  labels_ = row_numbers(rows());
}

void Table::set(std::string_view column, Column values) {
  if (names_.empty() && values.size() != rows()) {
    labels_ = row_numbers(values.size());
  }
  detail::require_same_length(values.size(), rows(), "asignación de columna");
  std::size_t p = position(column);
  if (p != npos) {
    // Only the cells are replaced: the column keeps its position and its header kind. `values` is
    // the function's own object, so passing a column of this same table works.
    data_[p] = std::move(values);
    return;
  }
  names_.emplace_back(column);
  data_.push_back(std::move(values));
  if (!number_names_.empty()) number_names_.push_back(false);
}

void Table::set(std::string_view column, const Cell& value) {
  set(column, constant(rows(), value));
}

void Table::set_where(const Mask& rows_to_set, std::string_view column, const Cell& value) {
  detail::require_same_length(rows_to_set.size(), rows(), "asignación condicionada");
  // An absent column is appended even when the mask holds on no row. This has to come before
  // cells(), which fails on a missing column.
  if (!has(column)) set(column, Column(rows()));
  const std::span<Cell> target = cells(column);
  for (std::size_t r = 0; r < target.size(); ++r) {
    if (rows_to_set[r]) target[r] = value;
  }
}

void Table::set_where(const Mask& rows_to_set, std::string_view column, const Column& values) {
  detail::require_same_length(rows_to_set.size(), rows(), "asignación condicionada");
  detail::require_same_length(values.size(), rows(), "asignación condicionada");
  if (!has(column)) {
    // Built apart first: `values` may be a column of this table, which appending
    // a column would move.
    Column fresh(rows());
    // Rows outside the mask keep the empty cell they were created with.
    for (std::size_t r = 0; r < fresh.size(); ++r) {
      if (rows_to_set[r]) fresh[r] = values[r];
    }
    set(column, std::move(fresh));
    return;
  }
  const std::span<Cell> target = cells(column);
  // Each row reads and writes only its own position, so `values` may even be the target column
  // itself.
  for (std::size_t r = 0; r < target.size(); ++r) {
    if (rows_to_set[r]) target[r] = values[r];
  }
}

void Table::set_at(const std::vector<std::size_t>& rows_to_set, std::string_view column,
                   const Column& values) {
  detail::require_same_length(values.size(), rows_to_set.size(), "asignación de filas");
  for (std::size_t r : rows_to_set) {
    if (r >= rows()) {
      throw Error("fila " + std::to_string(r) + " fuera de la tabla (" + std::to_string(rows()) +
                  " filas)");
    }
  }
  if (!has(column)) set(column, Column(rows()));
  const std::span<Cell> target = cells(column);
  for (std::size_t i = 0; i < rows_to_set.size(); ++i)
    target[rows_to_set[i]] = values[i];
}

void Table::rename(const std::vector<std::pair<std::string, std::string>>& renames) {
  // All renames apply at once, so {a->b, b->a} swaps two names.
  for (std::size_t c = 0; c < names_.size(); ++c) {
    for (const auto& [from, to] : renames) {
      if (names_[c] == from) {
        names_[c] = to;
        if (!number_names_.empty()) number_names_[c] = false;
        // Stops at the first rename that matches the old name. Without this, {a->b, b->a} would
        // turn a into b and then straight back into a.
        break;
      }
    }
  }
}

void Table::drop(std::string_view column) {
  std::size_t p = position(column);
  if (p == npos) return;
  // The labels stay, so a table that loses its last column still reports its rows; the next set()
  // or append() of another length then renumbers them.
  names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(p));
  data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(p));
  if (!number_names_.empty())
    number_names_.erase(number_names_.begin() + static_cast<std::ptrdiff_t>(p));
}

void Table::move_to_end(std::string_view column) {
  std::size_t p = position(column);
  if (p == npos) return;
  // Rotating by one from p moves that entry last: a, b, c, d with p = 1 becomes a, c, d, b. The
  // columns and flags need the same rotation to stay paired with their names.
  std::rotate(names_.begin() + static_cast<std::ptrdiff_t>(p),
              names_.begin() + static_cast<std::ptrdiff_t>(p) + 1, names_.end());
  std::rotate(data_.begin() + static_cast<std::ptrdiff_t>(p),
              data_.begin() + static_cast<std::ptrdiff_t>(p) + 1, data_.end());
  if (!number_names_.empty()) {
    std::rotate(number_names_.begin() + static_cast<std::ptrdiff_t>(p),
                number_names_.begin() + static_cast<std::ptrdiff_t>(p) + 1, number_names_.end());
  }
}

void Table::add_row(std::vector<Cell> cells) {
  detail::require_same_length(cells.size(), width(), "fila nueva");
  for (std::size_t c = 0; c < cells.size(); ++c)
    data_[c].push_back(std::move(cells[c]));
  // Continues from the last row's label, not from the row count: after a filter that left labels 4
  // and 9, the new row gets 10.
  labels_.push_back(labels_.empty() ? 0 : labels_.back() + 1);
}

void Table::reserve(std::size_t rows) {
  labels_.reserve(rows);
  for (Column& column : data_)
    column.reserve(rows);
}

}  // namespace brae
