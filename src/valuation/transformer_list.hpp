// The transformer list: one row per power transformer, with its level, its
// voltage levels, its winding shares and its kind, from which bays and cells of
// transformers on the substation sheet take their voltage level.
//
// Two sources feed it: the Listas sheet "f4_UC_trafos" (the transformers of the
// base inventory) and the INVA and INVTR rows of the run's valued transformer
// sheet. An identifier held by both is taken from the inventory; within one
// source the later row wins. Neither source is changed.
#pragma once

#include "table/table.hpp"

namespace brae::valuation {

//! The list from the valued transformer sheet `df_tr` and the Listas sheet
//! `BRA0_tf`: the Listas columns first (its "IUA" named "UIA Transformador", its
//! "FactorSecundario"/"FactorTerciario" named "...Verif"), then any of the eight
//! list columns it lacks; "UIA Transformador" in identifier text and unique;
//! rows relabelled 0..n-1. A Listas "NT" that is empty or not a number, or
//! INVA/INVTR rows without "FactorSecundario" or "FactorTerciario", are Errors.
Table BRA0_INVTR_tf_list(const Table& df_tr, const Table& BRA0_tf);
//! The list from the Listas sheet alone, for a run without transformer sheet.
Table BRA0_INVTR_tf_list(const Table& BRA0_tf);

}  // namespace brae::valuation
