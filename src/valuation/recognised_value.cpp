// The recognised share and value of units; see recognised_value.hpp.
#include "valuation/recognised_value.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

// Returns the table's own column, so `df` must outlive the reference.
const Column& numbers(const Table& df, std::string_view column) {
  df.require_numbers(column);
  return df[column];
}

}  // namespace

// `recognition` has no null test and must be set; the other columns are optional. A flag of 1,
// cost fraction 50, use 80 and RPP 0.1 give 1 × 0.5 × 0.8 × 0.9 = 0.36.
Column recognised_share(const Table& df, const RecognisedShare& share) {
  const Cell percent(kPercent);
  Column result = numbers(df, share.recognition);
  if (share.factor) result = result * numbers(df, share.factor);
  if (share.cost_fraction) result = result * (numbers(df, kFraccionCosto) / percent);
  if (share.use) result = result * (numbers(df, kPorcentajeUso) / percent);
  if (share.rpp) result = result * (Cell(1) - numbers(df, share.rpp));
  return result;
}

// `cost` must be set too. A share of 0.36, cost 1000 and quantity 2 give 720.
Column recognised_value(const Table& df, const ValueFormula& formula) {
  Column value = recognised_share(df, formula.share) * numbers(df, formula.cost);
  if (formula.quantity) value = value * numbers(df, formula.quantity);
  return value;
}

std::vector<std::string> columns_read(const ValueFormula& formula) {
  const RecognisedShare& share = formula.share;
  std::vector<std::string> columns = {share.recognition};
  if (share.factor) columns.emplace_back(share.factor);
  if (share.cost_fraction) columns.emplace_back(kFraccionCosto);
  if (share.use) columns.emplace_back(kPorcentajeUso);
  if (share.rpp) columns.emplace_back(share.rpp);
  columns.emplace_back(formula.cost);
  if (formula.quantity) columns.emplace_back(formula.quantity);
  return columns;
}

}  // namespace brae::valuation
