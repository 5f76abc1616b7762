// Placeholder until this sheet's rule is built: a run that meets rows to value
// on the sheet fails, naming it, instead of leaving it out.
#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

Table value_CC(const Table&, RunState&) {
  throw Error("La valoración de la hoja \"formato10_CC\" aún no está disponible en esta versión.");
}

}  // namespace brae::valuation
