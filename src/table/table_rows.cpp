// Tables made from the rows or columns of another: filter, take, select; and the
// memory a table holds.
#include <algorithm>
#include <mutex>
#include <numeric>
#include <string>

#include "table/length_check.hpp"
#include "table/parallel.hpp"
#include "table/table.hpp"
#include "table/table_errors.hpp"

namespace brae {

namespace {

std::vector<std::size_t> rows_kept(const Mask& rows_to_keep, std::size_t rows) {
  detail::require_same_length(rows_to_keep.size(), rows, "filtro");
  std::vector<std::size_t> kept;
  kept.reserve(rows_to_keep.count());
  for (std::size_t r = 0; r < rows_to_keep.size(); ++r) {
    if (rows_to_keep[r]) kept.push_back(r);
  }
  return kept;
}

}  // namespace

Table Table::filter(const Mask& rows_to_keep) const {
  return take(rows_kept(rows_to_keep, rows()));
}

Table Table::filter_columns(const Mask& rows_to_keep,
                            const std::vector<std::string>& columns) const {
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < names_.size(); ++p) {
    if (std::find(columns.begin(), columns.end(), names_[p]) != columns.end())
      positions.push_back(p);
  }
  return take_columns(rows_kept(rows_to_keep, rows()), positions);
}

Table Table::take(const std::vector<std::size_t>& rows_to_take) const {
  std::vector<std::size_t> positions(names_.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  return take_columns(rows_to_take, positions);
}

Table Table::take_columns(const std::vector<std::size_t>& rows_to_take,
                          const std::vector<std::size_t>& positions) const {
  for (std::size_t r : rows_to_take) {
    if (r >= rows()) {
      throw Error("fila " + std::to_string(r) + " fuera de la tabla (" + std::to_string(rows()) +
                  " filas)");
    }
  }
  Table out(name_);
  for (std::size_t p : positions) {
    out.names_.push_back(names_[p]);
    if (!number_names_.empty()) out.number_names_.push_back(number_names_[p]);
  }
  out.data_.resize(positions.size());
  // Columns are independent: long ones are gathered on several threads.
  const bool long_columns = rows_to_take.size() * positions.size() >= detail::kParallelGrain;
  detail::parallel_tasks(positions.size(), long_columns, [&](std::size_t c) {
    const Column& source = data_[positions[c]];
    Column& target = out.data_[c];
    target.reserve(rows_to_take.size());
    for (std::size_t r : rows_to_take)
      target.push_back(source[r]);
  });
  out.labels_.reserve(rows_to_take.size());
  for (std::size_t r : rows_to_take)
    out.labels_.push_back(labels_[r]);
  return out;
}

void Table::reorder(const std::vector<std::size_t>& rows_to_take, std::size_t room) {
  // A row taken once is moved to its new place, a row taken again copied.
  std::vector<bool> taken(rows(), false);
  bool repeats = false;
  for (std::size_t r : rows_to_take) {
    if (r >= rows()) {
      throw Error("fila " + std::to_string(r) + " fuera de la tabla (" + std::to_string(rows()) +
                  " filas)");
    }
    repeats = repeats || taken[r];
    taken[r] = true;
  }
  // Columns are independent: long ones are reordered on several threads. A
  // column is reordered into the storage of one reordered before when that
  // storage is about the size needed, so that a long table takes a few fresh
  // columns' memory (and its page faults), not one per column.
  const bool long_columns = rows_to_take.size() * data_.size() >= detail::kParallelGrain;
  const std::size_t wanted = rows_to_take.size() + room;
  std::mutex spare_mutex;
  std::vector<Column> spares;
  detail::parallel_tasks(data_.size(), long_columns, [&](std::size_t c) {
    Column reordered;
    {
      const std::lock_guard<std::mutex> lock(spare_mutex);
      if (!spares.empty()) {
        reordered = std::move(spares.back());
        spares.pop_back();
      }
    }
    if (reordered.capacity() > wanted + wanted / 4) reordered = Column();
    reordered.clear();
    reordered.reserve(wanted);
    Column& column = data_[c];
    for (std::size_t r : rows_to_take)
      reordered.push_back(repeats ? column[r] : std::move(column[r]));
    std::swap(column, reordered);
    reordered.clear();
    const std::lock_guard<std::mutex> lock(spare_mutex);
    spares.push_back(std::move(reordered));
  });
  std::vector<std::int64_t> labels;
  labels.reserve(rows_to_take.size() + room);
  for (std::size_t r : rows_to_take)
    labels.push_back(labels_[r]);
  labels_ = std::move(labels);
}

Table Table::select(const std::vector<std::string>& columns) const {
  Table out(name_);
  // The labels are copied whole, so selecting no columns still keeps the row count.
  out.labels_ = labels_;
  std::vector<bool> numbers;
  for (const std::string& name : columns) {
    const std::size_t p = position(name);
    if (p == npos) detail::missing_column(name_, name);
    out.names_.push_back(name);
    out.data_.push_back(data_[p]);
    numbers.push_back(name_is_number(p));
  }
  // Without flags in the source the result gets none either, keeping the empty vector that means
  // all texts.
  if (!number_names_.empty()) out.number_names_ = std::move(numbers);
  return out;
}

std::size_t Table::memory_bytes() const {
  // Counts capacities rather than sizes, since reserved but unused room is held too.
  std::size_t bytes = sizeof(Table) + name_.capacity();
  for (const std::string& name : names_)
    bytes += sizeof(std::string) + name.capacity();
  bytes += labels_.capacity() * sizeof(std::int64_t);
  for (const Column& column : data_) {
    bytes += sizeof(Column) + column.capacity() * sizeof(Cell);
    for (const Cell& cell : column)
      bytes += cell.heap_bytes();
  }
  return bytes;
}

}  // namespace brae
