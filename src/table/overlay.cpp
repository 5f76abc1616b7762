// Overlay and label alignment: pairing the rows of two tables by row label.
#include <unordered_map>

#include "table/table.hpp"

namespace brae {

namespace {

// Row position of each label of a table (the first row, if a label repeats).
std::unordered_map<std::int64_t, std::size_t> rows_by_label(const Table& table) {
  std::unordered_map<std::int64_t, std::size_t> rows;
  rows.reserve(table.rows());
  for (std::size_t r = 0; r < table.rows(); ++r)
    rows.emplace(table.labels()[r], r);
  return rows;
}

}  // namespace

void overlay(Table& table, const Table& other) {
  auto other_rows = rows_by_label(other);
  std::vector<std::size_t> source(table.rows(), Table::npos);
  for (std::size_t r = 0; r < table.rows(); ++r) {
    auto it = other_rows.find(table.labels()[r]);
    if (it != other_rows.end()) source[r] = it->second;
  }
  for (std::size_t c = 0; c < table.width(); ++c) {
    std::size_t p = other.position(table.columns()[c]);
    if (p == Table::npos) continue;
    const Column& from = other.column(p);
    const std::span<Cell> to = table.cells(c);
    for (std::size_t r = 0; r < to.size(); ++r) {
      if (source[r] != Table::npos && !from[source[r]].empty()) to[r] = from[source[r]];
    }
  }
}

Column align_by_label(const Table& source, std::string_view column, const Table& target) {
  const Column& values = source[column];
  auto source_rows = rows_by_label(source);
  Column out;
  out.reserve(target.rows());
  for (std::int64_t label : target.labels()) {
    auto it = source_rows.find(label);
    if (it == source_rows.end()) {
      out.emplace_back();
    } else {
      out.push_back(values[it->second]);
    }
  }
  return out;
}

}  // namespace brae
