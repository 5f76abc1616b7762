// Picks a UC code of a wanted kind and level together with the construction
// type that sends its row to the catalogue that lists it.
//
// At the levels 4 to 6 a row is sometimes built inside "*S*" and takes a
// chapter-15 code; otherwise, or when chapter 15 has no unit of the kind, it
// takes a chapter-14 code with another construction type. Pools are looked up
// once per kind and level and kept.
#pragma once

#include <map>
#include <string>

#include "sample/catalogue_codes.hpp"
#include "sample/random.hpp"

namespace brae::sample {

struct PickedUnit {
  Cell code;
  Cell str;  //!< "STR construcción"
};

//! Where a unit is built: drawn, inside "*S*" (chapter 15 at levels 4 to 6,
//! when it lists the kind) or outside it ("*N*", chapter 14).
enum class Construction { Drawn, InsideStr, OutsideStr };

class UnitPicker {
 public:
  explicit UnitPicker(const CatalogueCodes& codes) : codes_(codes) {}

  //! A code of the kind at the level digit; when neither chapter has one at
  //! that level, the nearest lower level that has one.
  PickedUnit pick(Random& rng, UnitFilter kind, int level,
                  Construction construction = Construction::Drawn);
  //! Whether some chapter lists a unit of the kind at the level.
  bool has(const UnitFilter& kind, int level);

 private:
  const CodePool& pool(Chapter chapter, const UnitFilter& kind, int level);

  const CatalogueCodes& codes_;
  std::map<std::string, CodePool> pools_;
};

}  // namespace brae::sample
