// A power transformer of the sample operator: its unit, windings and levels,
// drawn the same way for the BRA0, the Listas sheet and the inventory.
//
// The high side is the substation's level (5 or 6 make it an "STN"
// transformer); a two-winding transformer feeds one level below, a
// three-winding one two levels (its second low side 2, 3 or 4).
#pragma once

#include <cstdint>

#include "reference/names.hpp"
#include "sample/operator_plan.hpp"
#include "sample/unit_picker.hpp"

namespace brae::sample {

enum class Winding { Two, Three };

struct TransformerDesign {
  PickedUnit unit;
  Cell codigo;     //!< "Código transformador"
  Cell relacion;   //!< "Relación Transformación"
  Cell capacidad;  //!< MVA
  Cell potencia_baja_1;
  Cell potencia_baja_2;
  Cell nivel_alta;
  Cell nivel_baja_1;
  Cell nivel_baja_2;
  Cell factor_secundario;
  Cell factor_terciario;

  //! The level the transformer list files it under: 10 for three windings on
  //! levels 2 to 4, else its first low side.
  Cell nt() const;
  //! "STN", "Tridevanado" or empty, as the transformer rule sets it.
  Cell tipo_nivel() const;
};

//! Appends the transformer's technical columns, from "Código transformador" to
//! "FactorTerciario", to the row being built: the BRA0 and the inventory carry
//! the same ones.
template <class Sheet>
void push_technical_columns(Sheet& sheet, const TransformerDesign& design) {
  sheet.column(reference::names::kCodigoTransformador).push_back(design.codigo);
  sheet.column(reference::names::kRelacionTransformacion).push_back(design.relacion);
  sheet.column(reference::names::kCapacidad).push_back(design.capacidad);
  sheet.column(reference::names::kPotenciaBaja1).push_back(design.potencia_baja_1);
  sheet.column(reference::names::kPotenciaBaja2).push_back(design.potencia_baja_2);
  sheet.column(reference::names::kNivelAlta).push_back(design.nivel_alta);
  sheet.column(reference::names::kNivelBaja1).push_back(design.nivel_baja_1);
  sheet.column(reference::names::kNivelBaja2).push_back(design.nivel_baja_2);
  sheet.column(reference::names::kFactorSecundario).push_back(design.factor_secundario);
  sheet.column(reference::names::kFactorTerciario).push_back(design.factor_terciario);
}

//! A transformer of the given high level at a substation; `winding` unset draws
//! it (three windings one time in four where the level allows it).
TransformerDesign draw_transformer(Random& rng, UnitPicker& units, std::int64_t ius, int high_level,
                                   std::optional<Winding> winding = std::nullopt);

}  // namespace brae::sample
