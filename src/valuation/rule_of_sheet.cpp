// The rule of each UC sheet, looked up by its name; see rule_of_sheet.hpp.
#include "valuation/rule_of_sheet.hpp"

#include <string>

#include "reference/names.hpp"
#include "table/error.hpp"
#include "valuation/sheet_rules.hpp"

namespace brae::valuation {

using namespace reference::names;

namespace {

struct Dispatch {
  std::string_view sheet;
  RuleFunction rule;
};

constexpr Dispatch kRules[] = {
    {kHojaTransformadores, value_transformadores},
    {kHojaCompensaciones, value_compensaciones},
    {kHojaUCSE, value_UC_SE},
    {kHojaLineas, value_lineas},
    {kHojaEqLinea, value_eq_linea},
    {kHojaEquiposSE, value_equipos_SE},
    {kHojaCC, value_CC},
    {kHojaTrafosN1, value_trafos_N1},
    {kHojaRedesN1, value_redes_N1},
};

}  // namespace

RuleFunction rule_of(std::string_view sheet) {
  for (const Dispatch& entry : kRules) {
    if (entry.sheet == sheet) return entry.rule;
  }
  throw Error("la hoja \"" + std::string(sheet) + "\" no tiene regla de valoración");
}

}  // namespace brae::valuation
