// UC codes for the sample operator, picked from the shipped catalogues.
//
// A row is valued from the chapter-15 catalogue when its "STR construcción" is
// "*S*" and its code's level digit is 4, 5 or 6, and from the chapter-14 one
// otherwise; the generator therefore asks for codes by chapter and by the
// catalogue fields the rules test ("TipoUC", "Categoria", "TipoLinea",
// "EsConductor", "TipoBahiaCeldaMC" and the level digit). Every pool holds codes
// that exist in the catalogue of the chapter asked for, in file order, so the
// same catalogues and seed give the same picks. A few codes that no catalogue
// holds are kept apart, for the rows that must find nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reference/catalogues.hpp"
#include "table/cell.hpp"

namespace brae::sample {

enum class Chapter { General, Str };

//! Which catalogue rows a pool takes; an unset field takes any value. An empty
//! text asks for an empty catalogue cell.
struct UnitFilter {
  std::optional<long long> categoria = std::nullopt;
  std::optional<std::string> tipo_uc = std::nullopt;
  std::optional<std::string> tipo_bahia_celda_mc = std::nullopt;
  std::optional<std::string> tipo_linea = std::nullopt;
  std::optional<long long> es_conductor = std::nullopt;
  std::optional<char> level = std::nullopt;  //!< the code's second character
};

//! The codes of one chapter that meet a filter, as text cells, in file order.
using CodePool = std::vector<Cell>;

class CatalogueCodes {
 public:
  explicit CatalogueCodes(const reference::Catalogues& catalogues);

  //! The codes of a chapter meeting the filter; an Error naming the chapter and
  //! the filter when the catalogue has none (the sample needs each kind).
  CodePool pool(Chapter chapter, const UnitFilter& filter) const;
  //! As pool(), but empty instead of an Error.
  CodePool pool_or_empty(Chapter chapter, const UnitFilter& filter) const;
  //! Whether the catalogue of a chapter lists a code.
  bool lists(Chapter chapter, std::string_view code) const;

 private:
  struct Unit {
    std::string code;
    std::optional<long long> categoria = std::nullopt;
    std::string tipo_uc;
    std::string tipo_bahia_celda_mc;
    std::string tipo_linea;
    std::optional<long long> es_conductor = std::nullopt;
  };
  static std::vector<Unit> units_of(const Table& catalogue);
  static bool meets(const Unit& unit, const UnitFilter& filter);

  std::vector<Unit> general_;
  std::vector<Unit> str_;
};

//! Chapter of a row by the lookup rule (reference::in_chapter15).
Chapter chapter_of(std::string_view str_construccion, char level) noexcept;

//! Codes that neither catalogue lists, one per kind of sheet; their second
//! character is a level digit, so the level rules still read them.
inline constexpr const char* kUnlistedTransformer = "N3T99";
inline constexpr const char* kUnlistedCompensation = "N3C99";
inline constexpr const char* kUnlistedSubstationUnit = "N3S999";
inline constexpr const char* kUnlistedLineUnit = "N2L999";
inline constexpr const char* kUnlistedLineEquipment = "N2Q99";
inline constexpr const char* kUnlistedSubstationEquipment = "N4E99";
inline constexpr const char* kUnlistedControlCentreUnit = "N0P99";
inline constexpr const char* kUnlistedDistributionTransformer = "N1T999";
inline constexpr const char* kUnlistedNetwork = "N1L999";
//! A code whose second character is no level at all (its level is a text).
inline constexpr const char* kCodeWithoutLevel = "NXE1";

}  // namespace brae::sample
