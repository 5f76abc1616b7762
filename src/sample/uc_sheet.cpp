// Common columns and row identities of the sample UC sheets (see the header).
#include "sample/uc_sheet.hpp"

#include "reference/names.hpp"

#include <algorithm>

namespace brae::sample {

using namespace reference::names;

namespace {

// The usual mix of rows, in percent.
constexpr std::uint64_t kInvaShare = 55;
constexpr std::uint64_t kInvtrShare = 20;
// The three shares add up to 93; the remaining 7 percent become rows of other types.
constexpr std::uint64_t kBrafoShare = 18;
// Of the BRAFO rows: found in the BRA0, among the inventory, nowhere (the rest).
constexpr std::uint64_t kBrafoInBra0Share = 70;
constexpr std::uint64_t kBrafoInInventoryShare = 20;

// These range tests depend on the numeric order of the sheet constants. The constructor and
// columns_of both call them, so a column exists exactly when its pointer is set.
bool values_with_fraction(int sheet) {
  return sheet >= kTransformers && sheet <= kDistributionTransformers;
}
bool values_with_investment(int sheet) {
  return sheet >= kTransformers && sheet <= kControlCentre;
}
bool values_with_use(int sheet) {
  return sheet >= kTransformers && sheet <= kSubstationUnits;
}

}  // namespace

Identity IdentityDraw::inventory(const char* type) {
  return inventory(type, Cell::integer(OperatorPlan::inventory_id(sheet_, next_id_++)));
}

// Each identifier is recorded here, which makes it available to later BRAFO rows and to callers of
// inventory_ids(). It is copied into the list before being moved into the result.
Identity IdentityDraw::inventory(const char* type, Cell iua) {
  inventory_ids_.push_back(iua);
  return {Cell(type), std::move(iua)};
}

Identity IdentityDraw::brafo_in_bra0(std::size_t bra0_row, bool as_text) const {
  const std::int64_t id = OperatorPlan::bra0_id(sheet_, bra0_row);
  return {Cell(kBRAFO), as_text ? Cell(std::to_string(id)) : Cell::integer(id)};
}

Identity IdentityDraw::brafo_in_inventory(const Cell& iua) const {
  return {Cell(kBRAFO), iua};
}

Identity IdentityDraw::brafo_nowhere() {
  return {Cell(kBRAFO), Cell::integer(OperatorPlan::unmatched_id(sheet_, next_unmatched_++))};
}

Identity IdentityDraw::brafo_matching_crifo() const {
  return brafo_in_bra0(OperatorPlan::kFirstCrifoRow);
}

// Shares next_id_ with inventory(), so the two never hand out the same number, but leaves the
// identifier out of inventory_ids_: random() cannot pick it for a BRAFO row.
Identity IdentityDraw::other(const Cell& type) {
  return {type, Cell::integer(OperatorPlan::inventory_id(sheet_, next_id_++))};
}

// A draw that lands on a "CRIFO" row moves to the next one, or to the previous one at the end:
// with 10 rows, 9 becomes 8. The neighbour is not tested again, so this relies on "CRIFO" rows not
// being adjacent.
std::size_t IdentityDraw::random_bra0_row(Random& rng) const {
  const std::size_t rows = plan_.bra0_rows(sheet_);
  std::size_t row = rng.below(rows);
  if (OperatorPlan::bra0_is_crifo(row)) row = row + 1 < rows ? row + 1 : row - 1;
  return row;
}

// One draw is compared with cumulative shares: below 55 is INVA, below 75 INVTR, below 93 BRAFO,
// the rest other types. A BRAFO row then draws its source the same way; 80 falls in the inventory
// band (70 to 89), but becomes a nowhere row while no inventory identifier has been recorded.
Identity IdentityDraw::random(Random& rng) {
  const std::uint64_t draw = rng.below(100);
  if (draw < kInvaShare) return inventory(kINVA);
  if (draw < kInvaShare + kInvtrShare) return inventory(kINVTR);
  if (draw < kInvaShare + kInvtrShare + kBrafoShare) {
    const std::uint64_t source = rng.below(100);
    if (source < kBrafoInBra0Share) return brafo_in_bra0(random_bra0_row(rng));
    if (source < kBrafoInBra0Share + kBrafoInInventoryShare && !inventory_ids_.empty()) {
      return brafo_in_inventory(rng.pick(inventory_ids_));
    }
    return brafo_nowhere();
  }
  return other(rng.pick(other_types()));
}

// The order is fixed: kPlantedExitIn2018 points at position 5, the BRA0 row written as text, and
// write_planted_rows gives position 0 its entry year. Inserting a row before either would move
// those special years to another case.
std::vector<Identity> planted_identities(IdentityDraw& ids, int sheet) {
  std::vector<Identity> planted;
  planted.push_back(ids.inventory(kINVA));
  const Identity text = ids.inventory(kINVA, Cell("T" + std::to_string(sheet) + "-0001"));
  planted.push_back(text);
  // The added half keeps this identifier from equaling any whole-number one.
  const double fraction = static_cast<double>(OperatorPlan::unmatched_id(sheet, 999'999)) + 0.5;
  planted.push_back(ids.inventory(kINVA, Cell::fraction(fraction)));
  const Identity invtr = ids.inventory(kINVTR);
  planted.push_back(invtr);
  planted.push_back(ids.brafo_in_bra0(0));
  planted.push_back(ids.brafo_in_bra0(1, true));
  planted.push_back(ids.brafo_in_inventory(invtr.iua));
  planted.push_back(ids.brafo_in_inventory(text.iua));
  planted.push_back(ids.brafo_nowhere());
  planted.push_back(ids.brafo_matching_crifo());
  // The remainder rotates the type by sheet number; with five types, sheet 7 would take index 2,
  // "inva".
  planted.push_back(
      ids.other(other_types()[static_cast<std::size_t>(sheet) % other_types().size()]));
  return planted;
}

// The push order here is the column order of the finished sheet, with the sheet's own columns
// between the investment type and the entry year.
std::vector<std::string> UcSheet::columns_of(int sheet, const std::vector<std::string>& extra) {
  std::vector<std::string> columns = {kTipoInventario, kIUAAjustado, kUnidadConstructiva,
                                      kSTRConstruccion};
  if (values_with_investment(sheet)) columns.emplace_back(kTipoInversion);
  columns.insert(columns.end(), extra.begin(), extra.end());
  columns.emplace_back(kAnoEntrada);
  columns.emplace_back(kAnoSalida);
  if (values_with_fraction(sheet)) columns.emplace_back(kFraccionCosto);
  if (values_with_use(sheet)) columns.emplace_back(kPorcentajeUso);
  columns.emplace_back(kRPP);
  columns.emplace_back(kActivoReconocido);
  columns.emplace_back(kActivoReconocidoVerificador);
  return columns;
}

UcSheet::UcSheet(const OperatorPlan& plan, int sheet, const std::vector<std::string>& extra)
    : sheet_(sheet),
      builder_(sheet_name(sheet), columns_of(sheet, extra), plan.random_rows(sheet) + 64),
      ids_(plan, sheet) {
  // Columns are looked up by name once and their addresses kept for common(). They point into this
  // object's builder_, so a copied sheet would still write to the original's columns.
  tipo_ = &builder_.column(kTipoInventario);
  iua_ = &builder_.column(kIUAAjustado);
  code_ = &builder_.column(kUnidadConstructiva);
  str_ = &builder_.column(kSTRConstruccion);
  entry_ = &builder_.column(kAnoEntrada);
  exit_ = &builder_.column(kAnoSalida);
  activo_ = &builder_.column(kActivoReconocido);
  verificador_ = &builder_.column(kActivoReconocidoVerificador);
  rpp_ = &builder_.column(kRPP);
  // On sheets without these columns the pointers stay null, and common() skips both the cell and
  // its random draw.
  if (values_with_investment(sheet)) tipo_inversion_ = &builder_.column(kTipoInversion);
  if (values_with_fraction(sheet)) fraccion_ = &builder_.column(kFraccionCosto);
  if (values_with_use(sheet)) uso_ = &builder_.column(kPorcentajeUso);
}

// Draws 3 to 39 give "*S*" where it is possible and "*N*" otherwise. The number is drawn either
// way, so str_possible does not change how much of rng is used.
Cell UcSheet::draw_str(Random& rng, bool str_possible) {
  const std::uint64_t draw = rng.below(100);
  if (draw < 3) return Cell();
  if (str_possible && draw < 40) return kStr;
  return kNotStr;
}

// Pushes at most one cell per column, so a caller wanting another value must replace the last
// cell, not push a second. The draws come from rng in sequence; reordering them changes the values
// each column receives.
void UcSheet::common(Random& rng, const Identity& who, const Cell& code, const Cell& str,
                     std::optional<std::int64_t> entry_year) {
  const std::int64_t entry = entry_year ? *entry_year : rng.between(kFirstYear, kLastYear);
  tipo_->push_back(who.tipo);
  iua_->push_back(who.iua);
  code_->push_back(code);
  str_->push_back(str);
  entry_->push_back(Cell::integer(entry));
  if (who.brafo()) {
    // The exit falls after both the entry year and kBaseYear, but the cap at kLastYear wins: an
    // asset entering in kLastYear also leaves in it, which keeps the range from being empty.
    const std::int64_t earliest_exit = std::min(std::max(entry + 1, kBaseYear + 1), kLastYear);
    exit_->push_back(Cell::integer(rng.between(earliest_exit, kLastYear)));
  }
  activo_->push_back(Cell::integer(rng.percent(95) ? 1 : 0));
  verificador_->push_back(Cell::integer(rng.percent(90) ? 1 : 0));
  const std::uint64_t rpp = rng.below(10);
  // Eight draws in ten give 0, one gives 0.1 and one 0.25.
  rpp_->push_back(rpp < 8 ? Cell::integer(0) : Cell::fraction(rpp == 8 ? 0.1 : 0.25));
  if (tipo_inversion_) tipo_inversion_->push_back(rng.pick(investment_types()));
  if (fraccion_) {
    const std::uint64_t share = rng.below(10);
    fraccion_->push_back(Cell::integer(share < 8 ? 100 : share == 8 ? 50 : 75));
  }
  if (uso_) {
    const std::uint64_t use = rng.below(10);
    uso_->push_back(Cell::integer(use < 8 ? 100 : use == 8 ? 50 : 80));
  }
}

}  // namespace brae::sample
