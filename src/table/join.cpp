// Left joins by hashing.
//
// The right table's keys go into a hash table once; each distinct key keeps the
// chain of its right rows in right order. Each left row, in order, then yields
// one result row per right row of its chain, or one row with empty right cells
// when its key is absent. Empty keys match empty keys; 2 matches 2.0; the text
// "5" does not match the number 5.
#include <algorithm>

#include "table/parallel.hpp"
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

namespace {

constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
constexpr std::size_t kProbeAhead = 16;
constexpr const char* kBoth = "both";
constexpr const char* kLeftOnly = "left_only";

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Pairs of (left row, right row or kNoRow), in result order.
struct Matches {
  std::vector<std::size_t> left;
  std::vector<std::size_t> right;
};

Matches match_rows(const Table& left, const Table& right, const std::vector<std::string>& keys) {
  detail::RowKeys right_keys(detail::key_columns(right, keys), right.rows());
  detail::RowKeys left_keys(detail::key_columns(left, keys), left.rows());
  detail::KeyTable index(right_keys, right.rows());

  // Chains of right rows per distinct key, in right order.
  std::vector<std::size_t> head, tail, next(right.rows(), kNoRow);
  for (std::size_t r = 0; r < right.rows(); ++r) {
    std::uint32_t g = index.insert(r);
    if (g == head.size()) {
      head.push_back(r);
      tail.push_back(r);
      continue;
    }
    next[tail[g]] = r;
    tail[g] = r;
  }

  // Probes are independent: long left tables are probed in slices on several
  // threads, each slice's matches kept in order and joined end to end.
  const std::size_t n = left.rows();
  const std::size_t slices = n >= detail::kParallelGrain ? detail::kMaxThreads : 1;
  const std::size_t step = (n + slices - 1) / slices;
  std::vector<Matches> parts(slices);
  detail::parallel_tasks(slices, slices > 1, [&](std::size_t s) {
    Matches& part = parts[s];
    const std::size_t begin = std::min(n, s * step), end = std::min(n, begin + step);
    part.left.reserve(end - begin);
    part.right.reserve(end - begin);
    for (std::size_t l = begin; l < end; ++l) {
      // Probes land at random in the table: fetch a later probe's slot early.
      if (l + kProbeAhead < end) index.prefetch(left_keys.hash(l + kProbeAhead));
      std::uint32_t g = index.find(left_keys, l);
      if (g == detail::KeyTable::kAbsent) {
        part.left.push_back(l);
        part.right.push_back(kNoRow);
        continue;
      }
      for (std::size_t r = head[g]; r != kNoRow; r = next[r]) {
        part.left.push_back(l);
        part.right.push_back(r);
      }
    }
  });
  if (slices == 1) return std::move(parts[0]);
  Matches matches;
  std::size_t total = 0;
  for (const Matches& part : parts)
    total += part.left.size();
  matches.left.reserve(total);
  matches.right.reserve(total);
  for (const Matches& part : parts) {
    matches.left.insert(matches.left.end(), part.left.begin(), part.left.end());
    matches.right.insert(matches.right.end(), part.right.begin(), part.right.end());
  }
  return matches;
}

Column gather(const Column& source, const std::vector<std::size_t>& rows) {
  Column out;
  out.reserve(rows.size());
  for (std::size_t r : rows) {
    if (r == kNoRow) {
      out.emplace_back();
    } else {
      out.push_back(source[r]);
    }
  }
  return out;
}

}  // namespace

Table left_join(const Table& left, const Table& right, const std::vector<std::string>& keys,
                const JoinOptions& options) {
  left.require(keys);
  right.require(keys);

  std::vector<std::string> left_rest, right_rest;
  for (const std::string& name : left.columns()) {
    if (!contains(keys, name)) left_rest.push_back(name);
  }
  for (const std::string& name : right.columns()) {
    if (!contains(keys, name)) right_rest.push_back(name);
  }
  bool shared_names = std::any_of(right_rest.begin(), right_rest.end(),
                                  [&](const std::string& n) { return contains(left_rest, n); });
  if (shared_names && options.left_suffix == options.right_suffix) {
    throw Error("la unión de \"" + left.name() + "\" con \"" + right.name() +
                "\" repetiría columnas: los sufijos de ambos lados son iguales");
  }

  Matches matches = match_rows(left, right, keys);

  // The result's columns: each is gathered from one side's column.
  std::vector<std::string> names;
  std::vector<const Column*> sources;
  std::vector<const std::vector<std::size_t>*> source_rows;
  for (std::size_t c = 0; c < left.width(); ++c) {
    const std::string& name = left.columns()[c];
    bool suffixed = !contains(keys, name) && contains(right_rest, name);
    names.push_back(suffixed ? name + options.left_suffix : name);
    sources.push_back(&left.column(c));
    source_rows.push_back(&matches.left);
  }
  for (std::size_t c = 0; c < right.width(); ++c) {
    const std::string& name = right.columns()[c];
    if (contains(keys, name)) continue;
    names.push_back(contains(left_rest, name) ? name + options.right_suffix : name);
    sources.push_back(&right.column(c));
    source_rows.push_back(&matches.right);
  }
  std::vector<Column> columns(sources.size());
  const bool long_columns = matches.left.size() * sources.size() >= detail::kParallelGrain;
  detail::parallel_tasks(sources.size(), long_columns,
                         [&](std::size_t c) { columns[c] = gather(*sources[c], *source_rows[c]); });
  if (options.marker) {
    const Cell both(kBoth), left_only(kLeftOnly);
    Column marker;
    marker.reserve(matches.right.size());
    for (std::size_t r : matches.right)
      marker.push_back(r == kNoRow ? left_only : both);
    names.push_back(*options.marker);
    columns.push_back(std::move(marker));
  }

  std::vector<std::int64_t> labels(matches.left.size());
  for (std::size_t i = 0; i < labels.size(); ++i)
    labels[i] = static_cast<std::int64_t>(i);
  return Table::from_columns(left.name(), std::move(names), std::move(columns), std::move(labels));
}

Table join_common(const Table& left, const Table& right, const JoinOptions& options) {
  std::vector<std::string> keys;
  for (const std::string& name : left.columns()) {
    if (right.has(name) && !contains(keys, name)) keys.push_back(name);
  }
  if (keys.empty()) {
    throw Error("las tablas \"" + left.name() + "\" y \"" + right.name() +
                "\" no tienen columnas en común para unirlas");
  }
  return left_join(left, right, keys, options);
}

}  // namespace brae
