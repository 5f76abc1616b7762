// "formato8_UC_eq_linea": line equipment, valued at the catalogue's installed
// value times the quantity, reduced by the cost fraction and "RPP". The
// catalogue lookup is given the sheet's name but attaches the default columns.
#include "reference/names.hpp"
#include "valuation/checks.hpp"
#include "valuation/recognised_value.hpp"
#include "valuation/sheet_rules.hpp"
#include "valuation/simple_rule.hpp"

namespace brae::valuation {

using namespace reference::names;
namespace {

// "ActivoReconocidoVerificador" × ("Fracción costo" / 100) × (1 − "RPP")
// × "ValorInstalado" × "Cantidad".
Column line_equipment_value(const Table& df) {
  ValueFormula formula = kValueWithoutUse;
  formula.quantity = kCantidad;
  return recognised_value(df, formula);
}

}  // namespace

Table value_eq_linea(const Table& rows, RunState& state) {
  static const SimpleRule rule = {
      kHojaEqLinea,
      kHojaEqLinea,
      {kValorInstalado, kRPP, kFraccionCosto, kCantidad, kActivoReconocidoVerificador},
      validar_eqlin,
      line_equipment_value,
      {kActivoReconocido},
      {kAnoSalida}};
  return value_simple_sheet(rows, state, rule);
}

}  // namespace brae::valuation
