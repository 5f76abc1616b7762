// Placeholder until this sheet's rule is built: a run that meets rows to value
// on the sheet fails, naming it, instead of leaving it out.
#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

Table value_lineas(const Table&, RunState&) {
  throw Error("La valoración de la hoja \"formato7_UC_lineas\" aún no está disponible en esta versión.");
}

Table build_line_table(const Table& basic_lines) { return Table(basic_lines.name()); }

}  // namespace brae::valuation
