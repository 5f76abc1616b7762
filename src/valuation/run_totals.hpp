// The totals of a valued workbook that the run's report shows: per valued
// sheet its rows and its recognised value per inventory type, and every sheet
// written with its rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "table/workbook.hpp"

namespace brae::valuation {

//! One valued sheet: its rows and its "ValorReconocido" summed per inventory type.
struct SheetValueTotals {
  std::string sheet;
  std::int64_t rows = 0;
  double INVA = 0, INVTR = 0, BRAFO = 0;
};

struct RunTotals {
  std::vector<SheetValueTotals> valued_sheets;               //!< the UC sheets valued, in order
  std::vector<std::pair<std::string, std::int64_t>> sheets;  //!< every sheet written, with its rows
};

//! The totals of a valued workbook as val_inv_BRAE returns it.
RunTotals run_totals(const Workbook& valued);
//! Adds the totals of one sheet of the valued workbook, the next in its order.
void add_totals(RunTotals& totals, const std::string& sheet, const Table& valued);

}  // namespace brae::valuation
