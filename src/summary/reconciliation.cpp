// The reconciliation of a summary with its valued file.
//
// Every row of a summed sheet is counted once, by the rule the sums follow
// (row_fates): as summed, or under the first reason it reaches no table. A row
// of no summed type is counted apart. The transformer split multiplies a value
// by the shares of its two windings, and the control-centre spread divides a
// sum over the levels: what those change (shares that do not add up to one,
// the rounding of a division) is a part of its own, so that the parts add up
// to the value of the file. The summarized value is read from the tables
// themselves; every sum is kept in extended precision.
#include "summary/reconciliation.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "reference/names.hpp"
#include "summary/steps.hpp"

namespace brae::summary {

using namespace reference::names;

namespace {

constexpr std::array<std::string_view, 3> kTypeTexts = {kInventoryTypes[0], kInventoryTypes[1],
                                                        kInventoryTypes[2]};

//! The index of a row's summed type, or kNoType. A plain index rather than an
//! optional one: it is read on every row of the file.
constexpr std::size_t kNoType = kTypeTexts.size();

std::size_t type_index(const Cell& type) {
  if (!type.is_text()) return kNoType;
  const std::string_view text = type.as_text();
  for (std::size_t t = 0; t < kTypeTexts.size(); ++t) {
    if (text == kTypeTexts[t]) return t;
  }
  return kNoType;
}

//! Each row's summed type, by type_index.
std::vector<std::uint8_t> row_types(const Column& types) {
  std::vector<std::uint8_t> indices(types.size());
  for (std::size_t row = 0; row < types.size(); ++row)
    indices[row] = static_cast<std::uint8_t>(type_index(types[row]));
  return indices;
}

//! A value as the sums count it: a number, else nothing.
long double value_of(const Column* values, std::size_t row) {
  if (values == nullptr || !(*values)[row].is_number()) return 0;
  return (*values)[row].as_double();
}

const Column* values_of(const Table& rows) {
  return rows.has(kValorReconocido) ? &rows[kValorReconocido] : nullptr;
}

}  // namespace

Reconciler::Reason Reconciler::no_year_reason(std::size_t type) const {
  const bool brafo = std::string_view(kInventoryTypes[type]) == kBRAFO;
  return brafo && pending_.dated_by_exit_year ? brafo_without_exit_year : no_year;
}

void Reconciler::before_reshape(const std::string& sheet, const Table& rows,
                                bool dated_by_exit_year) {
  pending_ = Pending{};
  pending_.sheet = sheet;
  pending_.dated_by_exit_year = dated_by_exit_year;
  // A sheet without values holds nothing to account for; a control-centre
  // sheet without the columns of its spread ends the run in the spread.
  const Column* values = values_of(rows);
  pending_.skip = values == nullptr || !rows.has(kTipoInventario) ||
                  (sheet == kHojaCC && !rows.has(kAnoEntrada));
  // Only the transformer split and the control-centre spread change rows and
  // values; any other sheet is counted from the rows it adds.
  const bool transformers = sheet == kHojaTransformadores;
  const bool control_centres = sheet == kHojaCC;
  pending_.counted_before = transformers || control_centres;
  if (pending_.skip || !pending_.counted_before) return;

  const Column& types = rows[kTipoInventario];
  const Mask split = transformers ? three_winding_rows(rows) : Mask();
  const Mask spread = control_centres ? spread_rows(rows) : Mask();
  for (std::size_t row = 0; row < rows.rows(); ++row) {
    const long double value = value_of(values, row);
    const std::size_t type = type_index(types[row]);
    if (type == kNoType) {
      other_types_.add(value);
      continue;
    }
    pending_.before[type].add(value);
    if (transformers && split[row]) pending_.three_winding[type].add(value);
    if (!control_centres) continue;
    // The spread takes the rows of the three types with a year; of those, only
    // the year can be missing.
    if (spread[row]) {
      pending_.spread[type].add(value);
    } else {
      pending_.early[type][no_year_reason(type)].add(value);
    }
  }
}

void Reconciler::count_unchanged_sheet(const Table& rows) {
  const Column* values = values_of(rows);
  const Column& types = rows[kTipoInventario];
  for (std::size_t row = 0; row < rows.rows(); ++row) {
    const long double value = value_of(values, row);
    if (const std::size_t type = type_index(types[row]); type != kNoType) {
      pending_.before[type].add(value);
    } else {
      other_types_.add(value);
    }
  }
}

void Reconciler::commit_sheet() {
  for (std::size_t t = 0; t < types_.size(); ++t) {
    types_[t].valued.add(pending_.before[t].value, pending_.before[t].rows);
    for (std::size_t reason = 0; reason < reason_count; ++reason) {
      const Amount& early = pending_.early[t][reason];
      types_[t].left_out[reason].add(early.value, early.rows);
    }
  }
}

long double Reconciler::add_rows_of_type(std::size_t type, const std::vector<std::uint8_t>& types,
                                         const Column* values, const std::vector<RowFate>& fates,
                                         bool count) {
  // The running sums are held apart from the account while the rows go by, so
  // that they stay in registers; each still adds its rows one by one, in order.
  Amount before = pending_.before[type];
  Reasons& left_out = types_[type].left_out;
  const Reason year_reason = no_year_reason(type);
  Amount out_of_level = left_out[level];
  Amount without_category = left_out[no_category];
  Amount without_year = left_out[year_reason];
  long double after = 0;
  for (std::size_t row = 0; row < types.size(); ++row) {
    if (types[row] != type) continue;
    const long double value = value_of(values, row);
    if (count) before.add(value);
    after += value;
    switch (fates[row]) {
      case RowFate::summed:
      case RowFate::other_type:
        break;
      case RowFate::level:
        out_of_level.add(value);
        break;
      case RowFate::no_category:
        without_category.add(value);
        break;
      case RowFate::no_year:
        without_year.add(value);
        break;
    }
  }
  pending_.before[type] = before;
  left_out[level] = out_of_level;
  left_out[no_category] = without_category;
  left_out[year_reason] = without_year;
  return after;
}

void Reconciler::added(const Table& rows, const std::vector<RowFate>& fates) {
  if (pending_.skip) return;
  // A sheet whose value was not counted before its reshaping is counted here,
  // in the same passes.
  const bool count = !pending_.counted_before;
  const Column* values = values_of(rows);
  const std::vector<std::uint8_t> types =
      rows.rows() > 0 ? row_types(rows[kTipoInventario]) : std::vector<std::uint8_t>();
  if (count) {
    for (std::size_t row = 0; row < types.size(); ++row) {
      if (types[row] == kNoType) other_types_.add(value_of(values, row));
    }
  }
  // Type by type, so that every sum of a type is added over its rows in order.
  std::array<long double, 3> after{};
  for (std::size_t t = 0; t < types_.size(); ++t)
    after[t] = add_rows_of_type(t, types, values, fates, count);

  commit_sheet();
  for (std::size_t t = 0; t < types_.size(); ++t) {
    if (pending_.sheet == kHojaTransformadores) {
      const long double change = pending_.before[t].value - after[t];
      if (change != 0) {
        types_[t].left_out[three_winding_split].add(change, pending_.three_winding[t].rows);
      }
    } else if (pending_.sheet == kHojaCC) {
      const long double change = pending_.spread[t].value - after[t];
      if (change != 0) {
        types_[t].left_out[control_centre_spread].add(change, pending_.spread[t].rows);
      }
    }
  }
}

void Reconciler::not_added(const Table& rows) {
  if (pending_.skip) return;
  if (!pending_.counted_before) count_unchanged_sheet(rows);
  for (std::size_t t = 0; t < types_.size(); ++t) {
    types_[t].valued.add(pending_.before[t].value, pending_.before[t].rows);
    types_[t].left_out[no_category].add(pending_.before[t].value, pending_.before[t].rows);
  }
}

std::vector<TypeReconciliation> Reconciler::result(const Summary& summary) const {
  const std::array<const Family*, 3> families = {&summary.df_sum_INVA, &summary.df_sum_INVTR,
                                                 &summary.df_sum_BRAFO};
  static const std::array<const char*, reason_count> kReasons = {
      "nivel (\"NT\") fuera de 1 a 4 o vacío",
      "categoría vacía o sin columna \"Categoria\"",
      "BRAFO sin año de salida de operación",
      "año de entrada vacío",
      "reparto de los transformadores de tres devanados (las partes no suman el valor)",
      "reparto de los centros de control entre los niveles (redondeo)"};

  std::vector<TypeReconciliation> accounts;
  for (std::size_t t = 0; t < types_.size(); ++t) {
    TypeReconciliation account;
    account.type = kInventoryTypes[t];
    account.valued = static_cast<double>(types_[t].valued.value);
    long double summarized = 0;
    for (const Table& table : *families[t])
      summarized += table_total(table);
    account.summarized = static_cast<double>(summarized);
    for (std::size_t reason = 0; reason < reason_count; ++reason) {
      const Amount& amount = types_[t].left_out[reason];
      if (amount.rows == 0 && amount.value == 0) continue;
      account.left_out.push_back(
          {kReasons[reason], static_cast<double>(amount.value), amount.rows});
    }
    accounts.push_back(std::move(account));
  }
  if (other_types_.rows > 0) {
    const double value = static_cast<double>(other_types_.value);
    accounts.push_back({kOtherTypes,
                        value,
                        0,
                        {{"filas de otros tipos de inventario", value, other_types_.rows}}});
  }
  return accounts;
}

}  // namespace brae::summary
