// The rule of each UC sheet. Each takes the sheet's rows of the three inventory
// types (labels as read) and the run state, and returns the valued sheet; each
// is its table of columns on the frame of sheet_frame.hpp, plus the steps that
// are its own.
#pragma once

#include "valuation/run_state.hpp"

namespace brae::valuation {

// The five sheets with no steps of their own: compensations, line equipment,
// substation equipment, distribution transformers and distribution networks.
Table value_compensaciones(const Table& rows, RunState& state);
Table value_eq_linea(const Table& rows, RunState& state);
Table value_equipos_SE(const Table& rows, RunState& state);
Table value_trafos_N1(const Table& rows, RunState& state);
Table value_redes_N1(const Table& rows, RunState& state);

//! Power transformers; sets state.BRAE_tf.
Table value_transformadores(const Table& rows, RunState& state);
//! Substation units, with control houses and common modules.
Table value_UC_SE(const Table& rows, RunState& state);
//! Lines; reads state.ln_fr7.
Table value_lineas(const Table& rows, RunState& state);
//! Control centres.
Table value_CC(const Table& rows, RunState& state);

//! The line table ln_fr7 from "formato3_basicaLineas".
Table build_line_table(const Table& basic_lines);

}  // namespace brae::valuation
