// Table: rows under named columns, stored by column, each row carrying a label.
//
// The column order of every table reaches the output workbooks, so operations
// keep it: a step that adds a column appends it, a step that computes an
// existing column overwrites it in place. Labels are whole numbers; reading
// labels rows 0..n-1; filters keep labels; relabel() renumbers them.
//
// Member functions named as verbs on the table (set, set_where, rename, drop,
// move_to_end, relabel) change it in place. The free functions below (joins,
// stack, pivots, deduplicate) and filter/select/take return new tables and leave
// their arguments unchanged.
//
// Invariant: every column holds exactly rows() cells. Columns are handed out
// for reading only; cells change through set, set_where or the views of
// cells(), none of which can change a column's length.
//
// A column's name is a text, except where a workbook's header cell was a
// number (a year, 12.5): the name is then that number's plain text, and the
// table records that it was a number, so that a sheet passed through as read is
// written back with the same header cell. Names are matched as texts, whatever
// their kind. Columns a table gains, and the columns of the tables the free
// functions build, are named by text; the member functions that copy columns
// (filter, take, select, reorder, drop, move_to_end) keep their kinds.
//
// A table has a name, the sheet it comes from, used only in error messages: a
// missing column or a text where a number is required fails with an Error that
// names the sheet, the column and, for values, the worksheet row of the row's
// label (table/error_place.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/column.hpp"
#include "table/error.hpp"

namespace brae {

class Table {
 public:
  Table() = default;
  explicit Table(std::string name) : name_(std::move(name)) {}
  //! A table with the given columns and no rows.
  Table(std::string name, const std::vector<std::string>& columns);
  //! A table of whole columns, each as long as `labels` (an Error otherwise).
  static Table from_columns(std::string name, std::vector<std::string> names,
                            std::vector<Column> columns, std::vector<std::int64_t> labels);

  const std::string& name() const noexcept { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  std::size_t rows() const noexcept { return labels_.size(); }
  std::size_t width() const noexcept { return names_.size(); }
  const std::vector<std::string>& columns() const noexcept { return names_; }
  bool has(std::string_view column) const noexcept;
  //! Position of a column, or npos.
  std::size_t position(std::string_view column) const noexcept;
  //! Position of the column of this name whose header cell is a number (or a
  //! text), or npos: the one lookup in which the kind of a name counts.
  std::size_t position(std::string_view column, bool name_is_number) const noexcept;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  //! A column by name; a missing one is an Error naming the sheet and column.
  const Column& operator[](std::string_view column) const;
  //! A column by position.
  const Column& column(std::size_t position) const { return data_[position]; }
  //! The cells of a column, to change in place: a view of rows() cells that
  //! cannot change the column's length. Valid until the table's columns change
  //! (set of a new column, drop, move_to_end, reorder, assignment).
  std::span<Cell> cells(std::string_view column);
  std::span<Cell> cells(std::size_t position) {
    return {data_[position].data(), data_[position].size()};
  }
  //! One cell.
  const Cell& at(std::size_t row, std::string_view column) const;

  //! Fails with an Error naming the sheet and the first of these columns it lacks.
  void require(std::initializer_list<std::string_view> columns) const;
  void require(const std::vector<std::string>& columns) const;
  //! Fails with an Error naming the sheet, column, row and value when the column
  //! holds a text (empty cells and numbers pass), or when it is missing.
  void require_numbers(std::string_view column) const;

  const std::vector<std::int64_t>& labels() const noexcept { return labels_; }
  void set_labels(std::vector<std::int64_t> labels);
  //! Labels become 0..n-1 in row order.
  void relabel();

  //! Sets a column: overwrites it in place when present, else appends it. Its
  //! length must equal rows(), except on a table without columns, where it sets
  //! the row count (labels 0..n-1).
  void set(std::string_view column, Column values);
  //! Sets every row of a column to one value (appending the column if absent).
  void set(std::string_view column, const Cell& value);
  //! On rows where the mask holds, the column takes a value, or the same row's
  //! value of another column. An absent column is appended, empty elsewhere.
  void set_where(const Mask& rows, std::string_view column, const Cell& value);
  void set_where(const Mask& rows, std::string_view column, const Column& values);
  //! The rows at these positions take the values in turn (one per position),
  //! as set_where() with the mask of those rows and a column holding each value
  //! at its row; for a step that computes a few rows of a long table apart.
  void set_at(const std::vector<std::size_t>& rows, std::string_view column, const Column& values);

  //! Whether the header cell of a column was a number; every name is a text
  //! unless set otherwise here or read so.
  bool name_is_number(std::size_t position) const noexcept {
    return !number_names_.empty() && number_names_[position];
  }
  void set_name_is_number(std::size_t position, bool number);
  //! Every name a text, whatever its header cell was.
  void names_as_text() noexcept { number_names_.clear(); }
  //! Appends a column even when one of the same name exists with the other
  //! kind of header cell (a year 2017 beside a text "2017"): of one kind, a
  //! name is unique, which this does not check.
  void append(std::string_view column, Column values, bool name_is_number);

  //! Renames columns (the new names are texts); names the table lacks are ignored.
  void rename(const std::vector<std::pair<std::string, std::string>>& renames);
  //! Removes a column when present.
  void drop(std::string_view column);
  //! Moves a column to the end, the others keeping their order.
  void move_to_end(std::string_view column);

  //! Appends one row (cells in column order; labels continue from the last).
  void add_row(std::vector<Cell> cells);
  void reserve(std::size_t rows);
  //! In place, as `*this = take(rows)`: the given rows by position, in the
  //! given order, labels kept. Column by column, so that a large table is held
  //! once and one column at a time. `room` rows more are set aside in each
  //! column, for rows appended next without moving the columns once more.
  void reorder(const std::vector<std::size_t>& rows, std::size_t room = 0);
  //! In place, as `*this = stack(*this, tables...)` but for the names, which
  //! are kept as they are: the rows of the tables in turn below this table's,
  //! a column none of them has empty below, a column only they have appended
  //! (in order of first appearance), empty above. This table's cells stay
  //! where they are; a column that lacks room for the new rows moves once.
  void append_rows(const std::vector<const Table*>& tables);

  //! Rows meeting the mask, in order, labels kept.
  Table filter(const Mask& rows) const;
  //! As filter(), with only the columns of the table that are among the given
  //! ones, in the table's order: for a step that reads a few columns of a wide
  //! table, which then meets a missing column itself as it would on filter().
  Table filter_columns(const Mask& rows, const std::vector<std::string>& columns) const;
  //! The given rows by position, in the given order, labels kept.
  Table take(const std::vector<std::size_t>& rows) const;
  //! The given columns in the given order (an Error for a missing one).
  Table select(const std::vector<std::string>& columns) const;

  //! Approximate memory held, in bytes (cells, labels, long texts).
  std::size_t memory_bytes() const;

 private:
  //! The rows by position (checked), of the columns at these positions.
  Table take_columns(const std::vector<std::size_t>& rows,
                     const std::vector<std::size_t>& positions) const;

  std::string name_;
  std::vector<std::string> names_;
  //! Empty while every name is a text (nearly always); else one flag a column.
  std::vector<bool> number_names_;
  std::vector<Column> data_;
  std::vector<std::int64_t> labels_;
};

//! Rows of the tables in turn; columns the union in order of first appearance;
//! missing cells empty; labels unchanged. The result takes the first table's name.
Table stack(const std::vector<const Table*>& tables);
Table stack(const Table& a, const Table& b);

//! The data rows a worksheet holds below its header: no join may make a longer
//! result than this (its result could not be written).
inline constexpr std::size_t kMaxJoinRows = 1'048'575;

//! A workbook as an error names it: its role ("BRA0", "Listas"; none for an
//! inventory) and its file name (empty when unknown).
struct WorkbookName {
  std::string role = {};
  std::string file = {};
};

struct JoinOptions {
  std::string left_suffix = "_x";
  std::string right_suffix = "_y";
  //! When set, a column of this name is added last: "both" or "left_only".
  std::optional<std::string> marker = {};
  //! The join as the user knows it, for the error of a result too long ("el
  //! cruce con el BRA0"), followed by "de la hoja ..."; without one, the
  //! join is named by its two tables.
  std::string name = {};
  //! The workbooks of the two tables, named with their sheets in that error.
  WorkbookName left_workbook = {};
  WorkbookName right_workbook = {};
  //! The keys as that error names them, in order; by default their column names.
  std::vector<std::string> key_names = {};
};

//! The rows of a left join's result: for each left row in order, a pair with
//! each matching right row (in right order), or one pair with kNone.
struct JoinRows {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> left;
  std::vector<std::size_t> right;
};

//! The row pairs of the left join on `keys`, counted before they are stored: a
//! result of more than kMaxJoinRows rows that the join itself makes (more rows
//! than `left` has) is an Error naming the join, the left table's sheet, the
//! keys and the key value that yields the most rows, with its count on each side.
JoinRows join_rows(const Table& left, const Table& right, const std::vector<std::string>& keys,
                   const JoinOptions& options = {});

//! Left join by hashing: each left row in order, once per matching right row (in
//! right order) or once with empty right cells. Empty keys match empty keys.
//! Columns: the left ones, then the right non-key ones; a non-key name on both
//! sides takes a suffix per side. The result is relabelled 0..n-1. Its length is
//! known, and checked as join_rows says, before it is allocated.
Table left_join(const Table& left, const Table& right, const std::vector<std::string>& keys,
                const JoinOptions& options = {});
//! Left join keyed on every column name the two tables share.
Table join_common(const Table& left, const Table& right, const JoinOptions& options = {});

enum class Aggregate { Count, Sum, Max, Min };

struct PivotSettings {
  std::vector<std::string> index;
  std::string values;
  Aggregate aggregate = Aggregate::Sum;
  //! When set, one result column per distinct value of this column, ascending,
  //! named by the value's plain text.
  std::optional<std::string> spread;
  //! Value of absent combinations; without one they stay empty.
  std::optional<Cell> fill;
  //! The column whose cell names a row in errors (its asset, "IUA ajustado"),
  //! for a table whose labels no longer give worksheet rows; without one, a row
  //! is named by the worksheet row of its label.
  std::optional<std::string> row_names;

  //! Every column the pivot reads.
  std::vector<std::string> columns_read() const {
    std::vector<std::string> columns = index;
    columns.push_back(values);
    if (spread) columns.push_back(*spread);
    if (row_names) columns.push_back(*row_names);
    return columns;
  }
};

//! Pivot: rows with an empty index or spread value are dropped; a row per index
//! combination, ascending, index columns first; empty group results dropped
//! (count counts non-empty values); absent combinations get the fill value.
//! Relabelled 0..n-1. A maximum or minimum over a group that holds numbers and
//! texts is an Error naming the sheet, the values column, a text's row and
//! value.
Table pivot(const Table& table, const PivotSettings& settings);
//! The given columns of a pivot's result, in that order. A pivot of no rows may
//! come without its spread columns; it then gives these columns and no rows.
Table pivot_columns(const Table& pivoted, const std::vector<std::string>& columns);
//! Group sum: empty keys dropped; a row per key combination, ascending, the keys
//! then the sum of the values column (empty values count 0).
Table group_sum(const Table& table, const std::vector<std::string>& keys,
                const std::string& values);

//! In place: the rows of `table` from `first` on become the rows of `rows`,
//! cells and labels, column by column by name; a column of `table` that `rows`
//! lacks is emptied there; a column only `rows` has is appended, empty above
//! `first`. `rows` must fit: first + rows.rows() == table.rows().
void replace_last_rows(Table& table, std::size_t first, const Table& rows);

//! Positions of the rows where the mask holds, in order.
std::vector<std::size_t> rows_where(const Mask& rows);
//! The row order that puts the rows of the mask after the others, each part in
//! its order: given to take() or reorder(), it moves them to the end.
std::vector<std::size_t> order_with_rows_last(const Mask& rows);
//! In place: the rows of the mask move after the others, each part keeping its
//! order and labels.
void move_rows_to_end(Table& table, const Mask& rows);

enum class Keep { First, Last };
//! Of rows equal in the given columns (empty equals empty) the first or last
//! stays; surviving rows keep their relative order and labels.
Table deduplicate(const Table& table, const std::vector<std::string>& keys, Keep keep);

//! For labels and columns present in both tables, a non-empty cell of `other`
//! replaces the cell of `table` (in place).
void overlay(Table& table, const Table& other);

//! A column of `source` paired with the rows of `target` by row label: each
//! target row takes the source cell of the same label (the first, if the label
//! repeats), or empty when the source lacks the label.
Column align_by_label(const Table& source, std::string_view column, const Table& target);

}  // namespace brae
