// Which rule values each UC sheet of the inventory.
#pragma once

#include <string_view>

#include "valuation/run_state.hpp"

namespace brae::valuation {

//! A UC sheet's rule (sheet_rules.hpp): its rows to value, valued.
using RuleFunction = Table (*)(const Table& rows, RunState& state);

//! The rule of the UC sheet named `sheet`; fails for a sheet that has none.
RuleFunction rule_of(std::string_view sheet);

}  // namespace brae::valuation
