// The BRAFO residual value: the replacement cost of an asset of the base
// inventory reduced by its use and cost factors, a category-and-level factor and
// linearly by the share of its useful life that passed before it left
// operation; and the run's base year.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/workbook.hpp"

namespace brae::valuation {

//! The base year of a run whose BRA0 holds no entry year 2018 (or no BRA0).
inline constexpr std::int64_t kDefaultBaseYear = 2017;

//! True when some sheet of the workbook with a column "Año entrada operación"
//! holds the number 2018 there (a text "2018" does not count).
bool check_2018_BRA0(const Workbook& main_df);
//! 2018 when check_2018_BRA0 holds, else 2017.
std::int64_t base_year_of(const Workbook& bra0);

//! The sheet with its BRAFO rows revalued: INVA/INVTR rows first, then BRAFO
//! rows, "ARcal", "CRAcal", "VUcal" when there are BRAFO rows, "ValorReconocido"
//! last. The input is not changed.
Table get_BRAFO_val(const Table& df, std::string_view sheet, std::int64_t BRA0_base_year);
//! The same on a sheet given up, revalued in place, so that it is not copied.
Table get_BRAFO_val(Table&& df, std::string_view sheet, std::int64_t BRA0_base_year);

}  // namespace brae::valuation
