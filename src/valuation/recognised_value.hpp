// The share of a unit's cost that is recognised, and the recognised value that
// the sheet formulas build from it.
//
// The share is a recognition flag, scaled (in this order) by a factor column
// where the sheet has one, by the cost fraction and the use percentage (both
// written in percent) where the sheet applies them, and by 1 − "RPP". The check
// functions compute it with the operator's "ActivoReconocido", the factor shown
// to the reviewer; the sheet rules with the verifier's
// "ActivoReconocidoVerificador", times the unit's cost and quantity, for
// "ValorReconocido". Every operand must hold numbers or empty cells: a text is
// an Error naming the sheet, column, row and value.
#pragma once

#include <string>
#include <vector>

#include "reference/names.hpp"
#include "table/table.hpp"

namespace brae::valuation {

struct RecognisedShare {
  const char* recognition = nullptr;         //!< the recognition flag
  const char* factor = nullptr;              //!< × this column, when set ("Factor44")
  bool cost_fraction = false;                //!< × ("Fracción costo" / 100)
  bool use = false;                          //!< × ("Porcentaje uso" / 100)
  const char* rpp = reference::names::kRPP;  //!< × (1 − this column), when set
};

struct ValueFormula {
  RecognisedShare share;
  const char* cost = nullptr;      //!< × the unit's cost
  const char* quantity = nullptr;  //!< × this column, when set
};

//! The share of every row, operands read as the table holds them.
Column recognised_share(const Table& df, const RecognisedShare& share);
//! share × cost (× quantity) of every row.
Column recognised_value(const Table& df, const ValueFormula& formula);
//! Every column the formula reads.
std::vector<std::string> columns_read(const ValueFormula& formula);

//! "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × ("Porcentaje uso" /
//! 100) × (1 − "RPP") × "ValorInstalado": the value of a power transformer and
//! the base value of a substation unit.
inline constexpr ValueFormula kValueWithUse = {
    .share = {.recognition = reference::names::kActivoReconocidoVerificador,
              .cost_fraction = true,
              .use = true},
    .cost = reference::names::kValorInstalado};
//! "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × (1 − "RPP") ×
//! "ValorInstalado": substation equipment and control-centre units.
inline constexpr ValueFormula kValueWithoutUse = {
    .share = {.recognition = reference::names::kActivoReconocidoVerificador, .cost_fraction = true},
    .cost = reference::names::kValorInstalado};

}  // namespace brae::valuation
