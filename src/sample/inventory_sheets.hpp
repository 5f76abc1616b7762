// The sample adjusted inventory: the twelve sheets of an inventory workbook.
//
// Each UC sheet holds its planted rows (the cases the rules tell apart, see
// planted_identities and each sheet's file) and then rows of the usual mix, as
// many as the plan gives it. Nothing in it makes a valuation or a summary fail.
#pragma once

#include <vector>

#include "sample/operator_plan.hpp"
#include "table/workbook.hpp"

namespace brae::sample {

//! The file name of the sample inventory, as an operator "ORDEMO" names it.
inline constexpr const char* kInventoryFile = "ORDEMO_inventario_BRAE.xlsx";

//! What a later sheet of the inventory needs of an earlier one.
struct InventoryLinks {
  //! "IUA ajustado" of the INVA and INVTR transformers.
  std::vector<Cell> transformer_ids;
};

Table make_projects(const OperatorPlan& plan);
Table make_basic_substations(const OperatorPlan& plan);
Table make_basic_lines(const OperatorPlan& plan);
Table make_transformers(const OperatorPlan& plan, InventoryLinks& links);
Table make_compensations(const OperatorPlan& plan);
Table make_substation_units(const OperatorPlan& plan, const InventoryLinks& links);
Table make_line_units(const OperatorPlan& plan);
Table make_line_equipment(const OperatorPlan& plan);
Table make_substation_equipment(const OperatorPlan& plan);
Table make_control_centre(const OperatorPlan& plan);
Table make_distribution_transformers(const OperatorPlan& plan);
Table make_distribution_networks(const OperatorPlan& plan);

//! The whole inventory workbook, its sheets in the order of an inventory.
Workbook make_inventory(const OperatorPlan& plan);

//! Lines of the basic line sheet planted for the line table: one listed twice,
//! first without voltage; one without any voltage; one whose IUL is a text.
inline constexpr std::int64_t kLineListedTwice = 2;
inline constexpr std::int64_t kLineWithoutVoltage = 3;
inline constexpr std::int64_t kLineWithTextIul = 4;
//! Line 1 runs at 44 kV (level 3); line 4 at 34.5 kV.
inline constexpr std::int64_t kLine44kV = 1;
inline constexpr std::int64_t kLine34kV = 4;

}  // namespace brae::sample
