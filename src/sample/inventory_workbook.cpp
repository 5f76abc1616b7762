// The sample inventory workbook: the twelve sheets in the order of an inventory.
#include "sample/inventory_sheets.hpp"

namespace brae::sample {

Workbook make_inventory(const OperatorPlan& plan) {
  Workbook inventory(kInventoryFile);
  // Carries the transformer identifiers between two sheets and has to outlive both calls. It
  // starts empty, make_transformers receives it as a writable reference and make_substation_units
  // reads it as const.
  InventoryLinks links;
  inventory.add(sheet_name(1), make_projects(plan));
  inventory.add(sheet_name(kBasicSubstations), make_basic_substations(plan));
  inventory.add(sheet_name(kBasicLines), make_basic_lines(plan));
  // Must run before make_substation_units, which would otherwise be handed an empty list. Separate
  // statements fix that order, which arguments of a single call would not.
  inventory.add(sheet_name(kTransformers), make_transformers(plan, links));
  inventory.add(sheet_name(kCompensations), make_compensations(plan));
  inventory.add(sheet_name(kSubstationUnits), make_substation_units(plan, links));
  inventory.add(sheet_name(kLineUnits), make_line_units(plan));
  inventory.add(sheet_name(kLineEquipment), make_line_equipment(plan));
  inventory.add(sheet_name(kSubstationEquipment), make_substation_equipment(plan));
  inventory.add(sheet_name(kControlCentre), make_control_centre(plan));
  inventory.add(sheet_name(kDistributionTransformers), make_distribution_transformers(plan));
  inventory.add(sheet_name(kDistributionNetworks), make_distribution_networks(plan));
  return inventory;
}

}  // namespace brae::sample
