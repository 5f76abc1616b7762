// The sample BRA0 (base inventory) and the Listas workbook drawn from it.
//
// The BRA0 holds the sheets "formato4_UC_transformadores" to
// "formato12_redes_N1" with the columns the cross-reference reads; row j of a
// sheet has the identifier OperatorPlan::bra0_id(sheet, j), every eleventh row
// is of type "CRIFO", and its entry years run up to the base year 2018 (the
// first row of each sheet entered in 2018). Two rows are planted: on the
// substation-equipment sheet a second row with the first row's identifier, and
// on the line-equipment sheet a row without identifier.
//
// Listas takes the transformers ("f4_UC_trafos"), control houses
// ("CasasControl") and bays in operation per substation and level ("Bh y Ce en
// operacion") of the BRA0's rows of other types than "CRIFO".
#pragma once

#include "reference/names.hpp"
#include "sample/operator_plan.hpp"
#include "table/workbook.hpp"

namespace brae::sample {

Workbook make_bra0(const OperatorPlan& plan);
Workbook make_listas(const Workbook& bra0);

//! The substation whose BRA0 control house is older than the inventory's, and
//! the year of that house; its IUS is written as a text of digits in Listas.
inline constexpr std::int64_t kSubstationWithOldHouse = 1;
inline constexpr std::int64_t kOldHouseYear = 2010;
inline constexpr std::int64_t kSubstationWithTextIus = 5;
//! Substations 1 to 3 hold the planted control houses and common modules.
inline constexpr std::int64_t kLastPlantedSubstation = 3;

}  // namespace brae::sample
