// Units of the sample sheets by the catalogue fields the rules test.
#include "sample/sheet_units.hpp"

#include <algorithm>

#include "reference/names.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

// Catalogue categories of the units of each sheet.
constexpr long long kTransformerCategory = 1;
constexpr long long kCompensationCategory = 2;
constexpr long long kBayCategory = 3;
constexpr long long kControlEquipmentCategory = 4;
constexpr long long kSubstationEquipmentCategory = 5;
constexpr long long kAerialLineCategory = 7;
constexpr long long kUndergroundLineCategory = 8;
constexpr long long kLineEquipmentCategory = 9;
constexpr long long kDistributionTransformerCategory = 11;
constexpr long long kNetworkCategory = 12;
// Passed as the level of distribution units, which take none from a substation or line.
constexpr int kDistributionLevel = 1;

// Leaves categoria at its default; substation_unit() sets it afterwards for the bay kinds.
UnitFilter by_type(const char* tipo_uc, const char* tipo_mc = "") {
  return UnitFilter{.tipo_uc = tipo_uc, .tipo_bahia_celda_mc = tipo_mc};
}

}  // namespace

bool is_transformer_bay(SubstationKind kind) noexcept {
  return kind == SubstationKind::TransformerBay || kind == SubstationKind::StnTransformerBay;
}

// Compares one draw in 0..99 with cumulative bounds, so a share is the distance to the previous
// bound: TransformerBay takes 60 to 71, or 12 percent, and IndoorModule the remaining 96 to 99, or
// 4 percent. Moving one bound shifts share between two neighbours only.
SubstationKind draw_substation_kind(Random& rng) {
  const std::uint64_t draw = rng.below(100);
  if (draw < 40) return SubstationKind::Bay;
  if (draw < 55) return SubstationKind::CommonModuleBay;
  if (draw < 60) return SubstationKind::ReducedBay;
  if (draw < 72) return SubstationKind::TransformerBay;
  if (draw < 75) return SubstationKind::StnTransformerBay;
  if (draw < 82) return SubstationKind::ControlHouse;
  if (draw < 92) return SubstationKind::CommonModule;
  if (draw < 96) return SubstationKind::ReducedModule;
  return SubstationKind::IndoorModule;
}

// Turns kind and level into a TipoUC text and a filter, then lets the picker draw a unit that
// fits. The filter and the returned text come from the same variable, so they cannot disagree.
SubstationUnit substation_unit(Random& rng, UnitPicker& units, SubstationKind kind, int level,
                               Construction construction) {
  // Matters to the bay kinds only: level 2 and below takes cells, higher levels take bays. Houses
  // and modules have one type for all levels.
  const bool cell_level = level <= 2;
  const char* tipo = kBahia;
  UnitFilter filter;
  switch (kind) {
    case SubstationKind::Bay:
      tipo = cell_level ? kCelda : kBahia;
      filter = by_type(tipo);
      break;
    case SubstationKind::CommonModuleBay:
      tipo = cell_level ? kCelda : kBahia;
      filter = by_type(tipo, cell_level ? kCeldaMC : kBahiaMC);
      break;
    case SubstationKind::ReducedBay:
      tipo = cell_level ? kCelda : kBahia;
      // At cell level this is the same filter as for CommonModuleBay; the two kinds differ only
      // from level 3 up.
      filter = by_type(tipo, cell_level ? kCeldaMC : kBahiaReducida);
      break;
    case SubstationKind::TransformerBay:
      tipo = cell_level ? kCeldaTrafo : kBahiaTrafo;
      filter = by_type(tipo);
      break;
    case SubstationKind::StnTransformerBay:
      // Level 4 and up gives the STN type, level 3 kBahiaTrafo and level 2 kCeldaTrafo, so below
      // level 4 this kind equals TransformerBay.
      tipo = level >= 4 ? kBahiaTrafoSTN : cell_level ? kCeldaTrafo : kBahiaTrafo;
      filter = by_type(tipo);
      break;
    case SubstationKind::ControlHouse:
      tipo = kCasaControl;
      filter = UnitFilter{.tipo_uc = tipo};
      break;
    case SubstationKind::CommonModule:
      tipo = kModuloComun;
      filter = UnitFilter{.tipo_uc = tipo};
      break;
    case SubstationKind::ReducedModule:
      tipo = kMCReducida;
      filter = UnitFilter{.tipo_uc = tipo};
      break;
    case SubstationKind::IndoorModule:
      tipo = kMCInterior;
      filter = UnitFilter{.tipo_uc = tipo};
      break;
  }
  // Bay kinds are narrowed by category as well as by type; the house and module kinds are selected
  // by type alone.
  if (kind == SubstationKind::Bay || kind == SubstationKind::CommonModuleBay ||
      kind == SubstationKind::ReducedBay || is_transformer_bay(kind)) {
    filter.categoria = kBayCategory;
  }
  return {units.pick(rng, filter, level, construction), Cell(tipo)};
}

// One draw in 0..99 is split into 55, 10, 27 and 8 percent, which makes 65 percent conductors and
// 35 percent fittings.
LineKind draw_line_kind(Random& rng) {
  const std::uint64_t draw = rng.below(100);
  if (draw < 55) return LineKind::AerialConductor;
  if (draw < 65) return LineKind::UndergroundConductor;
  if (draw < 92) return LineKind::AerialFitting;
  return LineKind::UndergroundFitting;
}

bool is_conductor(LineKind kind) noexcept {
  return kind == LineKind::AerialConductor || kind == LineKind::UndergroundConductor;
}

bool is_underground(LineKind kind) noexcept {
  return kind == LineKind::UndergroundConductor || kind == LineKind::UndergroundFitting;
}

// The kind alone fixes all three filter fields: UndergroundFitting, for example, gives category 8,
// kSubterranea and es_conductor 0. The level goes to the picker unchanged.
PickedUnit line_unit(Random& rng, UnitPicker& units, LineKind kind, int level,
                     Construction construction) {
  const UnitFilter filter{
      .categoria = is_underground(kind) ? kUndergroundLineCategory : kAerialLineCategory,
      .tipo_linea = is_underground(kind) ? kSubterranea : "Aerea",
      .es_conductor = is_conductor(kind) ? 1 : 0};
  return units.pick(rng, filter, level, construction);
}

// Substations of the plan reach level 5, which the clamp turns into 4: substation 2 has level 2 +
// 3 % 4 = 5 and gets a level 4 unit.
PickedUnit compensation_unit(Random& rng, UnitPicker& units, int level) {
  return units.pick(rng, UnitFilter{.categoria = kCompensationCategory}, std::clamp(level, 2, 4));
}

// The plan's lines have levels 2 to 4 and pass the clamp unchanged.
PickedUnit line_equipment_unit(Random& rng, UnitPicker& units, int level) {
  return units.pick(rng, UnitFilter{.categoria = kLineEquipmentCategory}, std::clamp(level, 2, 4));
}

// Draws the category first, then a unit within it. The level is not clamped here, so level 5
// reaches the picker as it is.
PickedUnit substation_equipment_unit(Random& rng, UnitPicker& units, int level) {
  const long long category =
      rng.percent(80) ? kSubstationEquipmentCategory : kControlEquipmentCategory;
  return units.pick(rng, UnitFilter{.categoria = category}, level);
}

// Filters a copy, so the pool held by the catalogue codes keeps the master station's house.
CodePool control_centre_pool(const CatalogueCodes& codes) {
  CodePool pool = codes.pool(Chapter::General, UnitFilter{.categoria = kControlCentreCategory});
  std::erase_if(pool, [](const Cell& code) { return code == Cell(kMasterStationHouse); });
  return pool;
}

// The pool must not be empty, because Random::pick indexes it without a check. The braces fix the
// order of the draws, code before text; about 3 rows in 100 get an empty text cell.
PickedUnit control_centre_unit(Random& rng, const CodePool& pool) {
  return {rng.pick(pool), rng.percent(97) ? kNotStr : Cell()};
}

PickedUnit distribution_transformer_unit(Random& rng, UnitPicker& units) {
  return units.pick(rng, UnitFilter{.categoria = kDistributionTransformerCategory},
                    kDistributionLevel);
}

PickedUnit network_unit(Random& rng, UnitPicker& units) {
  return units.pick(rng, UnitFilter{.categoria = kNetworkCategory}, kDistributionLevel);
}

}  // namespace brae::sample
