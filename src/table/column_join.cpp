// Left joins of small tables onto a sheet, column by column.
#include "table/column_join.hpp"

#include <algorithm>

namespace brae {

void join_columns(Table& df, const Table& right, const std::vector<std::string>& keys,
                  const JoinOptions& options) {
  std::vector<std::string> added;
  for (const std::string& column : right.columns()) {
    if (std::find(keys.begin(), keys.end(), column) != keys.end()) continue;
    if (df.has(column)) {
      // On a shared non-key name the general join takes over before df has been changed.
      df = left_join(df, right, keys, options);
      return;
    }
    added.push_back(column);
  }
  const Table matched = left_join(df.select(keys), right, keys, options);
  // A left join keeps every sheet row, so a higher count means a repeated key matched: 3 rows
  // becoming 4 could no longer be lined up by position.
  if (matched.rows() != df.rows()) {
    df = left_join(df, right, keys, options);
    return;
  }
  for (const std::string& column : added)
    df.set(column, matched[column]);
  df.relabel();
}

}  // namespace brae
