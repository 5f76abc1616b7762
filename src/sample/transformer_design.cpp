// Drawing sample power transformers (see the header).
#include "sample/transformer_design.hpp"

#include "reference/names.hpp"

#include <array>
#include <string>

namespace brae::sample {

using namespace reference::names;

namespace {

constexpr std::array<double, 8> kCapacitiesMva = {2.5, 5, 10, 12.5, 20, 25, 40, 60};
// Indexed directly by level, so slot 0 is only a filler; a level above 6 would read past the end.
constexpr std::array<const char*, 7> kLevelVoltages = {"",    "0,44", "13,2", "34,5",
                                                       "115", "230",  "500"};
constexpr double kSecondaryShare = 0.6;

// The type test comes first so that an empty or text cell is never read as a number; a second low
// side at level 1 also fails.
bool is_three_winding_level(const Cell& level) {
  return level.is_number() && level.as_double() >= 2 && level.as_double() <= 4;
}

}  // namespace

Cell TransformerDesign::nt() const {
  if (is_three_winding_level(nivel_baja_2)) return Cell::integer(kThreeWindingLevel);
  return nivel_baja_1.is_number() ? nivel_baja_1 : Cell::integer(0);
}

// Three windings are tested before the high side: levels 5/4/3 give kTridevanado, not kSTN.
Cell TransformerDesign::tipo_nivel() const {
  if (is_three_winding_level(nivel_baja_2)) return Cell(kTridevanado);
  if (nivel_alta.is_number() && nivel_alta.as_double() >= 5) return Cell(kSTN);
  return Cell();
}

TransformerDesign draw_transformer(Random& rng, UnitPicker& units, std::int64_t ius, int high_level,
                                   std::optional<Winding> winding) {
  const int high = std::max(2, high_level);
  const bool three_possible = high >= 3;
  // A given winding, or a high side at level 2, takes no percent draw from rng, so later draws
  // shift accordingly.
  const Winding kind =
      winding ? *winding : (three_possible && rng.percent(25) ? Winding::Three : Winding::Two);
  const int low_1 = high - 1;
  // The floor of 2 matters at level 3, where both low sides end up at level 2.
  const int low_2 = std::max(2, high - 2);
  const double mva = kCapacitiesMva[rng.below(kCapacitiesMva.size())];

  TransformerDesign design;
  design.unit = units.pick(rng, UnitFilter{.categoria = 1}, high);
  design.codigo = Cell("TR-" + std::to_string(ius) + "-" + std::to_string(rng.between(1, 9)));
  design.capacidad = Cell::fraction(mva);
  design.nivel_alta = Cell::integer(high);
  design.nivel_baja_1 = Cell::integer(low_1);
  std::string relacion = std::string(kLevelVoltages[high]) + "/" + kLevelVoltages[low_1];
  // Three windings requested at level 2 fall through to the two-winding branch, leaving
  // nivel_baja_2 empty. With high 4 and 40 MVA, the low sides are levels 3 and 2 with 24 and 16
  // MVA, and the ratio reads "115/34,5/13,2 kV".
  if (kind == Winding::Three && three_possible) {
    design.nivel_baja_2 = Cell::integer(low_2);
    design.potencia_baja_1 = Cell::fraction(mva * kSecondaryShare);
    design.potencia_baja_2 = Cell::fraction(mva * (1 - kSecondaryShare));
    design.factor_secundario = Cell::fraction(kSecondaryShare);
    design.factor_terciario = Cell::fraction(1 - kSecondaryShare);
    relacion += std::string("/") + kLevelVoltages[low_2];
  } else {
    design.potencia_baja_1 = Cell::fraction(mva);
    design.factor_secundario = Cell::integer(1);
    design.factor_terciario = Cell::integer(0);
  }
  design.relacion = Cell(relacion + " kV");
  return design;
}

}  // namespace brae::sample
