// Pools of catalogue codes by chapter and catalogue fields (see the header).
#include "sample/catalogue_codes.hpp"

#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/whole_number.hpp"

namespace brae::sample {

using namespace reference::names;

namespace {

// An empty cell reads as the empty string, so a filter holding an empty text matches it in
// meets(). A cell that is neither text nor empty goes through plain_text, which leaves meets()
// with strings alone to compare.
std::string text_of(const Cell& cell) {
  if (cell.is_text()) return std::string(cell.as_text());
  if (cell.empty()) return {};
  return plain_text(cell);
}

std::optional<long long> whole_of(const Cell& cell) {
  return whole_part(numeric(cell));
}

// Names the set fields only, for the Error of pool(): categoria 3 with level '4' in the General
// chapter gives "capítulo 14, Categoria 3, nivel 4".
std::string describe(Chapter chapter, const UnitFilter& filter) {
  std::string text = chapter == Chapter::Str ? "capítulo 15" : "capítulo 14";
  if (filter.categoria) text += ", Categoria " + std::to_string(*filter.categoria);
  if (filter.tipo_uc) text += ", TipoUC '" + *filter.tipo_uc + "'";
  if (filter.tipo_bahia_celda_mc)
    text += ", TipoBahiaCeldaMC '" + *filter.tipo_bahia_celda_mc + "'";
  if (filter.tipo_linea) text += ", TipoLinea '" + *filter.tipo_linea + "'";
  if (filter.es_conductor) text += ", EsConductor " + std::to_string(*filter.es_conductor);
  // The literal is made a std::string first because adding a char to a bare literal would move its
  // pointer instead of appending the character.
  if (filter.level) text += std::string(", nivel ") + *filter.level;
  return text;
}

}  // namespace

Chapter chapter_of(std::string_view str_construccion, char level) noexcept {
  // The one-character view is built with an explicit length, since a lone char has no terminating
  // null. It points at the parameter, so it holds only during this call.
  return reference::in_chapter15(str_construccion, std::string_view(&level, 1)) ? Chapter::Str
                                                                                : Chapter::General;
}

// Both lists hold their own copies of the strings, so the pools can be drawn after the catalogues
// are gone.
CatalogueCodes::CatalogueCodes(const reference::Catalogues& catalogues)
    : general_(units_of(catalogues.UC_cap14_df)), str_(units_of(catalogues.UC_cap15_df)) {}

std::vector<CatalogueCodes::Unit> CatalogueCodes::units_of(const Table& catalogue) {
  catalogue.require(
      {kUnidadConstructiva, kCategoria, kTipoUC, kTipoBahiaCeldaMC, kTipoLinea, kEsConductor});
  const Column& codes = catalogue[kUnidadConstructiva];
  const Column& categorias = catalogue[kCategoria];
  const Column& tipos = catalogue[kTipoUC];
  const Column& mc = catalogue[kTipoBahiaCeldaMC];
  const Column& lineas = catalogue[kTipoLinea];
  const Column& conductores = catalogue[kEsConductor];
  std::vector<Unit> units;
  units.reserve(catalogue.rows());
  for (std::size_t row = 0; row < catalogue.rows(); ++row) {
    // A row whose code is not text can never be picked or listed. The others keep the order of the
    // catalogue, on which repeatable seeded picks depend.
    if (!codes[row].is_text()) continue;
    units.push_back({std::string(codes[row].as_text()), whole_of(categorias[row]),
                     text_of(tipos[row]), text_of(mc[row]), text_of(lineas[row]),
                     whole_of(conductores[row])});
  }
  return units;
}

// Every set field must hold and an unset one tests nothing, so a default UnitFilter accepts each
// unit.
bool CatalogueCodes::meets(const Unit& unit, const UnitFilter& filter) {
  // Compares two optionals: a unit without a Categoria value differs from any set one and is
  // refused.
  if (filter.categoria && unit.categoria != filter.categoria) return false;
  if (filter.tipo_uc && unit.tipo_uc != *filter.tipo_uc) return false;
  if (filter.tipo_bahia_celda_mc && unit.tipo_bahia_celda_mc != *filter.tipo_bahia_celda_mc) {
    return false;
  }
  if (filter.tipo_linea && unit.tipo_linea != *filter.tipo_linea) return false;
  if (filter.es_conductor && unit.es_conductor != filter.es_conductor) return false;
  // The length test comes first because it guards the index: a one-character code is refused,
  // while "N3T99" meets level '3'.
  if (filter.level && (unit.code.size() < 2 || unit.code[1] != *filter.level)) return false;
  return true;
}

CodePool CatalogueCodes::pool_or_empty(Chapter chapter, const UnitFilter& filter) const {
  CodePool pool;
  for (const Unit& unit : chapter == Chapter::Str ? str_ : general_) {
    if (meets(unit, filter)) pool.emplace_back(unit.code);
  }
  return pool;
}

CodePool CatalogueCodes::pool(Chapter chapter, const UnitFilter& filter) const {
  CodePool found = pool_or_empty(chapter, filter);
  // Stopping here names the missing kind of unit; a later draw from an empty pool would have
  // nothing to pick.
  if (found.empty()) {
    throw Error("El catálogo UC no tiene ninguna unidad de " + describe(chapter, filter) +
                ", que el ejemplo necesita.");
  }
  return found;
}

// Compares whole codes exactly, case included, and looks in the one chapter asked for.
bool CatalogueCodes::lists(Chapter chapter, std::string_view code) const {
  for (const Unit& unit : chapter == Chapter::Str ? str_ : general_) {
    if (unit.code == code) return true;
  }
  return false;
}

}  // namespace brae::sample
