// The units each UC sheet of the sample holds, by the catalogue fields that the
// valuation rules test, shared by the BRA0 and the inventory.
#pragma once

#include <cstdint>
#include <string>

#include "reference/names.hpp"
#include "sample/unit_picker.hpp"

namespace brae::sample {

enum class SubstationKind {
  Bay,              //!< "Bahia" (levels 3 and up) or "Celda" (level 2)
  CommonModuleBay,  //!< a bay or cell counted for common modules ("TipoBahiaCeldaMC")
  ReducedBay,       //!< "BahiaReducida"
  TransformerBay,   //!< "Bahia_Trafo" or "Celda_Trafo"
  StnTransformerBay,
  ControlHouse,   //!< "CasaControl"
  CommonModule,   //!< "Modulo_Comun"
  ReducedModule,  //!< "MC_reducida"
  IndoorModule,   //!< "MC_interior"
};

struct SubstationUnit {
  PickedUnit unit;
  Cell tipo_uc;  //!< the catalogue's "TipoUC" of the code
};

//! A substation unit of a kind at a level (2 to 6).
SubstationUnit substation_unit(Random& rng, UnitPicker& units, SubstationKind kind, int level,
                               Construction construction = Construction::Drawn);
//! A kind drawn by the usual shares of a substation sheet.
SubstationKind draw_substation_kind(Random& rng);
//! Whether a kind is a bay or cell of a transformer.
bool is_transformer_bay(SubstationKind kind) noexcept;

enum class LineKind { AerialConductor, UndergroundConductor, AerialFitting, UndergroundFitting };
//! A line unit of a kind at the line's level; with the EsConductor of the kind.
PickedUnit line_unit(Random& rng, UnitPicker& units, LineKind kind, int level,
                     Construction construction = Construction::Drawn);
LineKind draw_line_kind(Random& rng);
bool is_conductor(LineKind kind) noexcept;
bool is_underground(LineKind kind) noexcept;

PickedUnit compensation_unit(Random& rng, UnitPicker& units, int level);
PickedUnit line_equipment_unit(Random& rng, UnitPicker& units, int level);
PickedUnit substation_equipment_unit(Random& rng, UnitPicker& units, int level);
//! A control-centre unit other than the master station's control house.
PickedUnit control_centre_unit(Random& rng, const CodePool& pool);
PickedUnit distribution_transformer_unit(Random& rng, UnitPicker& units);
PickedUnit network_unit(Random& rng, UnitPicker& units);

//! The master station's control house, the one unit valued by an area on the
//! control-centre sheet.
inline constexpr const char* kMasterStationHouse = reference::names::kN0P13;
//! The line conductor whose level is that of its line.
inline constexpr const char* kLineLevelConductor = reference::names::kN4L93;

//! Control-centre codes of the catalogue without the master station's house.
CodePool control_centre_pool(const CatalogueCodes& codes);

}  // namespace brae::sample
