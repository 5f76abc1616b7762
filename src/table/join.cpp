// Left joins by hashing.
//
// The right table's keys go into a hash table once; each distinct key keeps the
// chain of its right rows in right order. Each left row, in order, then yields
// one result row per right row of its chain, or one row with empty right cells
// when its key is absent. Empty keys match empty keys; 2 matches 2.0; the text
// "5" does not match the number 5.
//
// Repeated keys multiply rows: n left and n right rows of one key give n x n.
// So every join counts its result from the hash table before it stores a row,
// and a result longer than a worksheet can hold ends the run there, naming the
// key that repeats most. Memory stays proportional to the inputs and the
// result.
#include <algorithm>

#include "table/error_place.hpp"
#include "table/parallel.hpp"
#include "table/row_keys.hpp"
#include "table/table.hpp"

namespace brae {

namespace {

constexpr std::size_t kNoRow = JoinRows::kNone;
constexpr std::size_t kProbeAhead = 16;
constexpr const char* kBoth = "both";
constexpr const char* kLeftOnly = "left_only";

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The rows that repeat one key on both sides, the cause of a result too long.
struct WorstKey {
  std::size_t right_row = kNoRow;  // a right row holding the key
  std::uint64_t left_rows = 0;
  std::uint64_t right_rows = 0;
};

std::string quoted_list(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + texts[i] + "\"";
  }
  return out;
}

// The right rows of each distinct key (group) in right order: a chain from
// head[g] through next[], length[g] rows long.
struct Chains {
  std::vector<std::size_t> head;
  std::vector<std::size_t> next;
  std::vector<std::uint64_t> length;
};

Chains chain_right_rows(detail::KeyTable& index, std::size_t rows) {
  Chains chains;
  chains.next.assign(rows, kNoRow);
  std::vector<std::size_t> tail;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint32_t g = index.insert(r);
    if (g == chains.head.size()) {
      chains.head.push_back(r);
      chains.length.push_back(1);
      tail.push_back(r);
      continue;
    }
    chains.next[tail[g]] = r;
    tail[g] = r;
    ++chains.length[g];
  }
  return chains;
}

// The key that yields the most rows, given the group each left row found.
WorstKey worst_key(const std::vector<std::uint32_t>& group, const Chains& chains) {
  std::vector<std::uint64_t> left_rows(chains.head.size(), 0);
  for (std::uint32_t g : group) {
    if (g != detail::KeyTable::kAbsent) ++left_rows[g];
  }
  WorstKey worst;
  for (std::size_t g = 0; g < chains.head.size(); ++g) {
    if (left_rows[g] * chains.length[g] > worst.left_rows * worst.right_rows) {
      worst = {chains.head[g], left_rows[g], chains.length[g]};
    }
  }
  return worst;
}

[[noreturn]] void refuse_too_long(const Table& left, const Table& right,
                                  const std::vector<std::string>& keys, const JoinOptions& options,
                                  std::uint64_t rows, const WorstKey& worst) {
  std::vector<std::string> values;
  for (const std::string& key : keys) {
    const Cell& cell = right[key][worst.right_row];
    values.push_back(cell.empty() ? "(vacío)" : plain_text(cell));
  }
  const auto named = [](const Table& table, const WorkbookName& workbook) {
    return ErrorPlace().workbook(workbook.role, workbook.file).sheet(table.name()).sheet_text();
  };
  const WorkbookName& right_book = options.right_workbook;
  const std::string sheet = left.name().empty() ? "la tabla" : named(left, options.left_workbook);
  const std::string other = right.name().empty() ? "otra tabla"
                            : right_book.role.empty() && right_book.file.empty()
                                ? "\"" + right.name() + "\""
                                : named(right, right_book);
  const std::string join = options.name.empty() ? "la unión de " + sheet + " con " + other
                                                : options.name + " de " + sheet;
  const bool one = keys.size() == 1;
  throw Error(
      join + " por " + quoted_list(options.key_names.empty() ? keys : options.key_names) +
      " daría " + std::to_string(rows) + " filas, más de las " + std::to_string(kMaxJoinRows) +
      " que caben en una hoja: " + (one ? "el valor " : "los valores ") + quoted_list(values) +
      (one ? " está en " : " están en ") + std::to_string(worst.left_rows) + " filas de " +
      (left.name().empty() ? "la tabla" : "la hoja") + " y en " + std::to_string(worst.right_rows) +
      " de " + other);
}

}  // namespace

JoinRows join_rows(const Table& left, const Table& right, const std::vector<std::string>& keys,
                   const JoinOptions& options) {
  detail::RowKeys right_keys(detail::key_columns(right, keys), right.rows());
  detail::RowKeys left_keys(detail::key_columns(left, keys), left.rows());
  detail::KeyTable index(right_keys, right.rows());
  const Chains chains = chain_right_rows(index, right.rows());

  // Each left row is probed once, and the rows it yields counted, before any
  // result is stored. Probes are independent: long left tables are probed in
  // slices on several threads, each slice writing its rows at its own offset.
  const std::size_t n = left.rows();
  const std::size_t slices = n >= detail::kParallelGrain ? detail::kMaxThreads : 1;
  const std::size_t step = (n + slices - 1) / slices;
  std::vector<std::uint32_t> group(n);
  std::vector<std::uint64_t> offset(slices + 1, 0);  // slice s writes from offset[s]
  detail::parallel_tasks(slices, slices > 1, [&](std::size_t s) {
    const std::size_t begin = std::min(n, s * step), end = std::min(n, begin + step);
    std::uint64_t rows = 0;
    for (std::size_t l = begin; l < end; ++l) {
      // Probes land at random in the table: fetch a later probe's slot early.
      if (l + kProbeAhead < end) index.prefetch(left_keys.hash(l + kProbeAhead));
      group[l] = index.find(left_keys, l);
      rows += group[l] == detail::KeyTable::kAbsent ? 1 : chains.length[group[l]];
    }
    offset[s + 1] = rows;
  });
  for (std::size_t s = 0; s < slices; ++s)
    offset[s + 1] += offset[s];
  const std::uint64_t total = offset[slices];
  if (total > kMaxJoinRows && total > n) {
    refuse_too_long(left, right, keys, options, total, worst_key(group, chains));
  }

  JoinRows rows;
  rows.left.resize(total);
  rows.right.resize(total);
  detail::parallel_tasks(slices, slices > 1, [&](std::size_t s) {
    const std::size_t begin = std::min(n, s * step), end = std::min(n, begin + step);
    std::size_t out = offset[s];
    for (std::size_t l = begin; l < end; ++l) {
      if (group[l] == detail::KeyTable::kAbsent) {
        rows.left[out] = l;
        rows.right[out++] = kNoRow;
        continue;
      }
      for (std::size_t r = chains.head[group[l]]; r != kNoRow; r = chains.next[r]) {
        rows.left[out] = l;
        rows.right[out++] = r;
      }
    }
  });
  return rows;
}

namespace {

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

  const JoinRows matches = join_rows(left, right, keys, options);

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
