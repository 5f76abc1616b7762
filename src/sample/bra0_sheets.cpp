// The sample BRA0: one sheet per UC sheet, the columns the cross-reference reads.
#include "sample/bra0_sheets.hpp"

#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "sample/sheet_builder.hpp"
#include "sample/sheet_units.hpp"
#include "sample/transformer_design.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

// Bays of the planted substation in operation in the base inventory, for the
// common module of investment type "I" whose bays are counted there too.
constexpr std::size_t kPlantedBays = 3;

// The identifier, unit and type, then the columns the cross-reference takes from
// a BRA0 row (the transformers' reported winding shares besides, for the
// Listas sheet drawn from them), then the entry year.
std::vector<std::string> bra0_columns(int sheet) {
  std::vector<std::string> columns = {kIUA, kUnidadConstructiva, kTipoInventario};
  if (const auto* taken = reference::cross_reference_columns(sheet_name(sheet))) {
    columns.emplace_back(kTipoInversion);
    columns.insert(columns.end(), taken->begin(), taken->end());
  }
  if (sheet == kTransformers) columns.insert(columns.end(), {kFactorSecundario, kFactorTerciario});
  columns.emplace_back(kAnoEntrada);
  return columns;
}

Cell bra0_identifier(int sheet, std::size_t row) {
  if (sheet == kSubstationEquipment && row == 2) {
    return Cell::integer(OperatorPlan::bra0_id(sheet, 0));  // two rows, one asset
  }
  if (sheet == kLineEquipment && row == 2) return Cell();  // a row without identifier
  return Cell::integer(OperatorPlan::bra0_id(sheet, row));
}

Cell bra0_type(Random& rng, std::size_t row) {
  if (OperatorPlan::bra0_is_crifo(row)) return Cell(kCRIFO);
  return Cell(rng.percent(80) ? kINVA : kINVTR);
}

// The substation units of the planted rows: the old control house and the bays
// in operation of substation 1; the others drawn.
SubstationUnit bra0_substation_unit(Random& rng, UnitPicker& units, std::size_t row,
                                    std::int64_t& ius) {
  if (row == 0 || row == 4) {  // rows of other types than "CRIFO"
    ius = row == 0 ? kSubstationWithOldHouse : kSubstationWithTextIus;
    return substation_unit(rng, units, SubstationKind::ControlHouse,
                           OperatorPlan::substation_level(ius));
  }
  if (row >= 5 && row < 5 + kPlantedBays) {
    ius = kSubstationWithOldHouse;
    return substation_unit(rng, units, SubstationKind::Bay, OperatorPlan::substation_level(ius));
  }
  SubstationKind kind = draw_substation_kind(rng);
  // The planted substations keep the control houses planted for them.
  if (kind == SubstationKind::ControlHouse && ius <= kLastPlantedSubstation) {
    kind = SubstationKind::Bay;
  }
  return substation_unit(rng, units, kind,
                         static_cast<int>(rng.between(2, OperatorPlan::substation_level(ius))));
}

Table bra0_sheet(const OperatorPlan& plan, int sheet) {
  Random rng = plan.stream(kStreamBra0 + sheet);
  UnitPicker units(plan.codes());
  const CodePool control_centre = control_centre_pool(plan.codes());
  const std::size_t rows = plan.bra0_rows(sheet);
  SheetBuilder builder(sheet_name(sheet), bra0_columns(sheet), rows);
  Column& iua = builder.column(kIUA);
  Column& code = builder.column(kUnidadConstructiva);
  Column& tipo = builder.column(kTipoInventario);
  Column& entry = builder.column(kAnoEntrada);

  for (std::size_t row = 0; row < rows; ++row) {
    iua.push_back(bra0_identifier(sheet, row));
    tipo.push_back(bra0_type(rng, row));
    entry.push_back(Cell::integer(row == 0 ? kBaseYear : rng.between(kFirstYear, kBaseYear)));
    if (sheet <= kControlCentre)
      builder.column(kTipoInversion).push_back(rng.pick(investment_types()));
    std::int64_t ius = rng.between(1, plan.substations());
    const std::int64_t iul = rng.between(1, plan.lines());
    switch (sheet) {
      case kTransformers: {
        const TransformerDesign design =
            draw_transformer(rng, units, ius, OperatorPlan::substation_level(ius));
        code.push_back(design.unit.code);
        builder.column(kIUS).push_back(Cell::integer(ius));
        builder.column(kPorcentajeUso).push_back(Cell::integer(kPercent));
        push_technical_columns(builder, design);
        break;
      }
      case kCompensations:
        code.push_back(compensation_unit(rng, units, OperatorPlan::substation_level(ius)).code);
        builder.column(kIUS).push_back(Cell::integer(ius));
        builder.column(kCapacidad).push_back(Cell::integer(5 * rng.between(1, 8)));
        break;
      case kSubstationUnits: {
        const SubstationUnit unit = bra0_substation_unit(rng, units, row, ius);
        code.push_back(unit.unit.code);
        builder.column(kIUS).push_back(Cell::integer(ius));
        builder.column(kTipoUC).push_back(unit.tipo_uc);
        if (row == 0) entry.back() = Cell::integer(kOldHouseYear);
        break;
      }
      case kLineUnits: {
        const LineKind kind = draw_line_kind(rng);
        code.push_back(line_unit(rng, units, kind, OperatorPlan::line_level(iul)).code);
        builder.column(kIUL).push_back(Cell::integer(iul));
        const bool underground_44 = is_underground(kind) && OperatorPlan::line_voltage(iul) == 44.0;
        builder.column(kFactor44).push_back(underground_44 ? Cell::fraction(1.17)
                                                           : Cell::integer(1));
        break;
      }
      case kLineEquipment:
        code.push_back(line_equipment_unit(rng, units, OperatorPlan::line_level(iul)).code);
        builder.column(kIUL).push_back(Cell::integer(iul));
        break;
      case kSubstationEquipment:
        code.push_back(
            substation_equipment_unit(rng, units, OperatorPlan::substation_level(ius)).code);
        builder.column(kIUS).push_back(Cell::integer(ius));
        break;
      case kControlCentre:
        code.push_back(control_centre_unit(rng, control_centre).code);
        builder.column(kIUS).push_back(Cell::integer(ius));
        break;
      case kDistributionTransformers:
        code.push_back(distribution_transformer_unit(rng, units).code);
        break;
      default:
        code.push_back(network_unit(rng, units).code);
        break;
    }
    builder.end_row();
  }
  return builder.build();
}

}  // namespace

Workbook make_bra0(const OperatorPlan& plan) {
  Workbook bra0("BRA0.xlsx");
  for (int sheet = kTransformers; sheet <= kDistributionNetworks; ++sheet) {
    bra0.add(sheet_name(sheet), bra0_sheet(plan, sheet));
  }
  return bra0;
}

}  // namespace brae::sample
