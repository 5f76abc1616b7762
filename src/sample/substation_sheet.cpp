// "formato6_UC_SE" of the sample inventory: bays and cells, bays and cells of
// transformers, control houses and common modules, mostly in groups that share
// inventory type, substation, year and level, as the counts of the substation
// rule group them.
//
// Planted: at substation 1 a control house younger than the BRA0's, its
// counted bays, common modules of the four investment types (one of type "I"
// with a cost fraction below 100, whose bays in operation come from Listas) and
// reduced modules; at substation 2 control houses of an earlier and a later
// year with an indoor module inside "*S*" and its cells; bays and cells of
// inventory transformers (by whole-number and text identifiers) and of Listas
// transformers, one without transformer and one of an unknown transformer; a
// code no catalogue lists, a chapter-15 code outside "*S*", and a use
// percentage that is not a number.
#include "reference/names.hpp"
#include "sample/bra0_sheets.hpp"
#include "sample/inventory_sheets.hpp"
#include "sample/sheet_units.hpp"
#include "sample/uc_sheet.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

constexpr std::int64_t kPlantedYear = 2020;
constexpr std::int64_t kEarlyHouseYear = 2012;
constexpr std::int64_t kLateHouseYear = 2021;
constexpr int kPlantedLevel = 4;
constexpr int kCellLevel = 2;
constexpr std::size_t kMinGroup = 3;
constexpr std::size_t kMaxGroup = 7;

struct UnitRow {
  SubstationUnit unit;
  std::int64_t ius;
  std::optional<std::int64_t> year;
  Cell uia;
  std::optional<Cell> tipo_inversion;
  std::optional<Cell> fraccion;
};

class SubstationSheet {
 public:
  SubstationSheet(const OperatorPlan& plan, const InventoryLinks& links)
      : plan_(plan),
        links_(links),
        sheet_(plan, kSubstationUnits, {kIUS, kUIATransformador}),
        rng_(plan.stream(kSubstationUnits)),
        units_(plan.codes()) {}

  void write(const Identity& who, const UnitRow& row) {
    sheet_.common(rng_, who, row.unit.unit.code, row.unit.unit.str, row.year);
    sheet_.column(kIUS).push_back(Cell::integer(row.ius));
    sheet_.column(kUIATransformador).push_back(row.uia);
    if (row.tipo_inversion) sheet_.column(kTipoInversion).back() = *row.tipo_inversion;
    if (row.fraccion) sheet_.column(kFraccionCosto).back() = *row.fraccion;
    sheet_.end_row();
  }

  //! A unit of a kind drawn at a substation, its transformer drawn when it is a
  //! transformer bay or cell.
  UnitRow drawn(SubstationKind kind, std::int64_t ius, int level,
                Construction construction = Construction::Drawn) {
    UnitRow row{substation_unit(rng_, units_, kind, level, construction),
                ius,
                std::nullopt,
                Cell(),
                {},
                {}};
    if (is_transformer_bay(kind)) row.uia = drawn_transformer();
    return row;
  }

  UnitRow planted(SubstationKind kind, std::int64_t ius, int level, std::int64_t year,
                  const char* tipo_inversion, Construction construction = Construction::Drawn) {
    UnitRow row = drawn(kind, ius, level, construction);
    row.year = year;
    row.tipo_inversion = Cell(tipo_inversion);
    return row;
  }

  // Inventory transformers and the BRA0's (those of Listas), half and half.
  Cell drawn_transformer() {
    if (!links_.transformer_ids.empty() && rng_.percent(50)) {
      return rng_.pick(links_.transformer_ids);
    }
    return listas_transformer(rng_.below(plan_.bra0_rows(kTransformers)));
  }

  static Cell listas_transformer(std::size_t bra0_row) {
    if (OperatorPlan::bra0_is_crifo(bra0_row)) ++bra0_row;
    return Cell::integer(OperatorPlan::bra0_id(kTransformers, bra0_row));
  }

  void planted_rows();
  void random_rows();
  Table build() { return sheet_.build(); }

 private:
  const OperatorPlan& plan_;
  const InventoryLinks& links_;
  UcSheet sheet_;
  Random rng_;
  UnitPicker units_;
};

void SubstationSheet::planted_rows() {
  IdentityDraw& ids = sheet_.ids();
  write_planted_rows(
      sheet_, kSubstationUnits, [&](const Identity& who, std::optional<std::int64_t> year) {
        const std::int64_t ius = rng_.between(1, plan_.substations());
        UnitRow row = drawn(SubstationKind::Bay, ius, OperatorPlan::substation_level(ius));
        row.year = year;
        write(who, row);
      });

  // Substation 1: a control house later than the BRA0's, its counted bays and
  // the common modules of its group.
  const std::int64_t first = kSubstationWithOldHouse;
  write(ids.inventory(kINVA),
        planted(SubstationKind::ControlHouse, first, kPlantedLevel, kPlantedYear, kInversionII));
  for (int i = 0; i < 3; ++i) {
    write(ids.inventory(kINVA), planted(SubstationKind::CommonModuleBay, first, kPlantedLevel,
                                        kPlantedYear, kInversionII));
  }
  write(ids.inventory(kINVA),
        planted(SubstationKind::ReducedBay, first, kPlantedLevel, kPlantedYear, kInversionIV));
  for (const char* type : {kInversionI, kInversionII, kInversionIII, kInversionIV}) {
    UnitRow module = planted(SubstationKind::CommonModule, first, kPlantedLevel, kPlantedYear, type,
                             Construction::OutsideStr);
    if (std::string_view(type) == kInversionI) module.fraccion = Cell::integer(50);
    write(ids.inventory(kINVA), module);
  }
  for (const char* type : {kInversionI, kInversionII}) {
    write(ids.inventory(kINVA), planted(SubstationKind::ReducedModule, first, kPlantedLevel,
                                        kPlantedYear, type, Construction::OutsideStr));
  }

  // Substation 2: control houses of an earlier and a later year; an indoor
  // module inside "*S*" with the cells of its group.
  const std::int64_t second = 2;
  write(ids.inventory(kINVA), planted(SubstationKind::ControlHouse, second, kPlantedLevel,
                                      kEarlyHouseYear, kInversionIV));
  write(ids.inventory(kINVA),
        planted(SubstationKind::ControlHouse, second, kPlantedLevel, kLateHouseYear, kInversionII));
  for (int i = 0; i < 2; ++i) {
    write(ids.inventory(kINVA), planted(SubstationKind::CommonModuleBay, second, kCellLevel,
                                        kLateHouseYear, kInversionIV));
  }
  for (const char* type : {kInversionI, kInversionII}) {
    write(ids.inventory(kINVA), planted(SubstationKind::IndoorModule, second, kCellLevel,
                                        kLateHouseYear, type, Construction::InsideStr));
  }

  // Bays and cells of transformers of the inventory and of Listas.
  const std::vector<Cell>& transformers = links_.transformer_ids;
  const auto transformer_bay = [&](SubstationKind kind, int level, Cell uia) {
    UnitRow row = drawn(kind, 1 + static_cast<std::int64_t>(rng_.below(3)), level);
    row.uia = std::move(uia);
    write(ids.inventory(kINVA), row);
  };
  if (!transformers.empty()) transformer_bay(SubstationKind::TransformerBay, 4, transformers[0]);
  if (transformers.size() > 1) transformer_bay(SubstationKind::TransformerBay, 2, transformers[1]);
  transformer_bay(SubstationKind::TransformerBay, 4, listas_transformer(0));
  transformer_bay(SubstationKind::StnTransformerBay, 5, listas_transformer(1));
  transformer_bay(SubstationKind::TransformerBay, 3, Cell());
  transformer_bay(SubstationKind::TransformerBay, 3,
                  Cell::integer(OperatorPlan::unmatched_id(kTransformers, 0)));

  // Codes the catalogue of their chapter lacks, and a use that is no number.
  UnitRow unlisted = drawn(SubstationKind::Bay, 3, 3);
  unlisted.unit.unit = {Cell(kUnlistedSubstationUnit), kNotStr};
  write(ids.inventory(kINVA), unlisted);
  const CodePool chapter15_only = plan_.codes().pool_or_empty(
      Chapter::Str, UnitFilter{.tipo_uc = kBahia, .tipo_bahia_celda_mc = "", .level = '6'});
  if (!chapter15_only.empty() &&
      !plan_.codes().lists(Chapter::General, chapter15_only.front().as_text())) {
    UnitRow other_chapter = drawn(SubstationKind::Bay, 2, 5);
    other_chapter.unit.unit = {chapter15_only.front(), kNotStr};
    write(ids.inventory(kINVTR), other_chapter);
  }
  write(ids.inventory(kINVA), drawn(SubstationKind::Bay, 3, 2));
  sheet_.column(kPorcentajeUso).back() = Cell("n.d.");
}

void SubstationSheet::random_rows() {
  const std::size_t target = sheet_.rows() + plan_.random_rows(kSubstationUnits);
  IdentityDraw& ids = sheet_.ids();
  while (sheet_.rows() < target) {
    const std::int64_t ius = rng_.between(1, plan_.substations());
    const int level = static_cast<int>(rng_.between(2, OperatorPlan::substation_level(ius)));
    if (rng_.percent(70)) {
      // A group: one type, substation, year and level.
      const char* type = rng_.percent(75) ? kINVA : kINVTR;
      const std::int64_t year = rng_.between(kFirstYear, kLastYear);
      const std::size_t size = static_cast<std::size_t>(rng_.between(kMinGroup, kMaxGroup));
      for (std::size_t i = 0; i < size && sheet_.rows() < target; ++i) {
        UnitRow row = drawn(draw_substation_kind(rng_), ius, level);
        row.year = year;
        write(ids.inventory(type), row);
      }
      continue;
    }
    write(ids.random(rng_), drawn(draw_substation_kind(rng_), ius, level));
  }
}

}  // namespace

Table make_substation_units(const OperatorPlan& plan, const InventoryLinks& links) {
  SubstationSheet sheet(plan, links);
  sheet.planted_rows();
  sheet.random_rows();
  return sheet.build();
}

}  // namespace brae::sample
