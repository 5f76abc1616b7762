// UC codes by kind and level with a matching construction type (see the header).
#include "sample/unit_picker.hpp"

#include "sample/uc_sheet.hpp"
#include "table/error.hpp"

namespace brae::sample {

namespace {

constexpr std::uint64_t kStrShare = 40;  // rows at levels 4 to 6 built inside "*S*"

// Builds the map key from the chapter, the five filter fields and the level, with "*" for an unset
// field: General, nothing set, level 5 gives "14|*|*|*|*|*|5". A filter field left out of the key
// would make different kinds share one pool.
std::string key_of(Chapter chapter, const UnitFilter& kind, int level) {
  std::string key = chapter == Chapter::Str ? "15|" : "14|";
  key += kind.categoria ? std::to_string(*kind.categoria) : "*";
  key += "|" + kind.tipo_uc.value_or("*") + "|" + kind.tipo_bahia_celda_mc.value_or("*") + "|" +
         kind.tipo_linea.value_or("*") + "|" +
         (kind.es_conductor ? std::to_string(*kind.es_conductor) : "*") + "|" +
         std::to_string(level);
  return key;
}

}  // namespace

const CodePool& UnitPicker::pool(Chapter chapter, const UnitFilter& kind, int level) {
  const std::string key = key_of(chapter, kind, level);
  auto found = pools_.find(key);
  if (found != pools_.end()) return found->second;
  UnitFilter at_level = kind;
  // The level becomes one digit character, so it must lie between 0 and 9; it replaces any level
  // already set in the filter.
  at_level.level = static_cast<char>('0' + level);
  // Empty pools are stored too, so a miss is looked up once. Map entries do not move, which lets
  // pick hold two of these references together.
  return pools_.emplace(key, codes_.pool_or_empty(chapter, at_level)).first->second;
}

bool UnitPicker::has(const UnitFilter& kind, int level) {
  return !pool(Chapter::General, kind, level).empty() || !pool(Chapter::Str, kind, level).empty();
}

PickedUnit UnitPicker::pick(Random& rng, UnitFilter kind, int level, Construction construction) {
  int wanted = level;
  // With units at levels 1 and 3 only, a request for 5 tries 5 and 4, then stops at 3.
  while (wanted >= 0 && !has(kind, wanted))
    --wanted;
  if (wanted < 0) {
    throw Error("El catálogo UC no tiene unidades de la clase que el ejemplo necesita (nivel " +
                std::to_string(level) + " o inferior).");
  }
  const CodePool& general = pool(Chapter::General, kind, wanted);
  const CodePool& str = pool(Chapter::Str, kind, wanted);
  const bool str_level = wanted >= 4 && wanted <= 6;
  if (construction == Construction::InsideStr && !str_level && !general.empty()) {
    return {rng.pick(general), kStr};  // below level 4 "*S*" still takes chapter 14
  }
  // The percentage is drawn only for Drawn; a fixed construction takes no number from the
  // generator here.
  const bool inside = construction == Construction::InsideStr ||
                      (construction == Construction::Drawn && rng.percent(kStrShare));
  // At levels 4 to 6 chapter 15 also serves a row meant for outside when chapter 14 has nothing.
  if (str_level && !str.empty() && (general.empty() || inside)) return {rng.pick(str), kStr};
  if (construction != Construction::Drawn) return {rng.pick(general), kNotStr};
  // Outside "*S*": mostly "*N*", now and then an empty construction type.
  return {rng.pick(general), rng.percent(97) ? kNotStr : Cell()};
}

}  // namespace brae::sample
