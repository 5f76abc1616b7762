// The regulatory lists and constants, compiled in.
//
// The map is built once, on first use, and never changes afterwards, so every
// thread of the server may read it without locking. Whole numbers of the
// methodology are whole cells (Cell(int)), its decimal figures fractions
// (Cell(double)); an entry the methodology leaves empty is an empty cell, and a
// level the methodology does not define for a category is simply absent, so
// looking it up fails.
#include "reference/parameters.hpp"

#include <algorithm>

#include "reference/names.hpp"
#include "table/error.hpp"

namespace brae::reference {

using namespace names;

namespace {

// Levels 0..4 of one CRA row, in order; std::nullopt marks a level the row lacks.
using LevelEntries = std::vector<std::optional<Cell>>;

// An entry's position in the list is its level. {absent, empty, f094, f094, f094} becomes pairs
// for levels 1 to 4: level 1 holds an empty cell, levels 2 to 4 hold 0.94, and level 0 has no pair
// at all.
CategoryFactors category(std::string descripcion, const LevelEntries& entries) {
  CategoryFactors factors{std::move(descripcion), {}};
  for (std::size_t level = 0; level < entries.size(); ++level) {
    // This tests the optional, not the cell inside it, so an empty cell is still stored.
    if (entries[level])
      factors.levels.emplace_back(static_cast<std::int64_t>(level), *entries[level]);
  }
  return factors;
}

Data build_data() {
  // The two blanks are not interchangeable in the rows below: CRA() throws for an absent level but
  // returns an empty cell without any error.
  const std::optional<Cell> absent = std::nullopt;
  const Cell empty;
  Data d;
  // The first entry must stay first, because format_inv() drops it by position.
  d.formatos_inv = {kHojaProyectos,      kHojaBasicaSE, kHojaBasicaLineas, kHojaTransformadores,
                    kHojaCompensaciones, kHojaUCSE,     kHojaLineas,       kHojaEqLinea,
                    kHojaEquiposSE,      kHojaCC,       kHojaTrafosN1,     kHojaRedesN1};
  d.year_map_dict = {{2019, "Año1"}, {2020, "Año2"}, {2021, "Año3"}, {2022, "Año4"},
                     {2023, "Año5"}, {2024, "Año6"}, {2025, "Año7"}};
  // Keys are matched by exact text. "area_casa_control" holds a column name as text, so a caller
  // cannot treat every parameter as a number.
  d.parametros_015 = {
      {"factor_sobrepuesto", Cell(0.6)},
      {"FTR_12", Cell(1.08)},
      {"FTR_34", Cell(1)},
      {"RPP_VACNI", Cell(1)},
      {"area_casa_control", Cell(kAreaReconocida)},
      {"factor_conductores", Cell(3)},
      {"AG4", Cell(75)},
      {"AG3", Cell(56.25)},
      {"ABh", Cell(11.25)},
      {"ACe", Cell(75)},
      {kFactor44, Cell(1.17)},
      {"R_BRT", Cell(6.9)},
      {"IPP_2017", Cell(113.41)},
      {"IPP_2007", Cell(82.95)},
  };

  // f000 is a fractional zero, while category "0" below uses the whole Cell(0).
  const Cell f094(0.94), f098(0.98), f099(0.99), f000(0.0);
  d.CRA = {
      {"1", category("Transformadores de potencia", {absent, empty, f094, f094, f094})},
      {"2", category("Compensaciones", {absent, empty, f094, f094, f094})},
      {"3", category("Bahías y celdas", {absent, empty, f094, f094, f094})},
      {"4", category("Equipos de control y comunicaciones", {absent, empty, f000, f000, f000})},
      {"5", category("Equipos de subestación", {absent, empty, f094, f094, f098})},
      {"6", category("Otros activos subestación", {absent, empty, f094, f094, f094})},
      {"7", category("Líneas aéreas", {absent, empty, f094, f099, f098})},
      {"8", category("Líneas subterráneas", {absent, empty, f094, f099, f098})},
      {"9", category("Equipos de línea", {absent, empty, f094, f094, f094})},
      {"10", category("Centro de control", {f000, empty, f000, f000, f000})},
      {"11",
       category("Transformadores de distribución", {absent, Cell(0.79), empty, empty, empty})},
      {"12", category("Redes de distribución", {absent, Cell(0.94), empty, empty, empty})},
      {"0", category("Categoría no reportada", {Cell(0), Cell(0), Cell(0), Cell(0), Cell(0)})},
  };
  // The keys match those of the CRA table. A category added to only one of the two makes the other
  // lookup throw.
  d.VU = {{"1", Cell(35)},  {"2", Cell(35)},  {"3", Cell(35)}, {"4", Cell(10)}, {"5", Cell(35)},
          {"6", Cell(45)},  {"7", Cell(45)},  {"8", Cell(45)}, {"9", Cell(35)}, {"10", Cell(10)},
          {"11", Cell(25)}, {"12", Cell(35)}, {"0", Cell(0)}};
  d.AR = {{2007, Cell(10)}, {2008, Cell(0)}};
  return d;
}

// Scans in order and returns the first match, so a duplicate key further down would be ignored.
// The pointer leads into the given vector and holds only while that vector is unchanged; a missing
// key gives nullptr.
template <typename Key, typename Value>
const Value* find(const std::vector<std::pair<Key, Value>>& entries, const auto& key) {
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const auto& entry) { return entry.first == key; });
  return it == entries.end() ? nullptr : &it->second;
}

}  // namespace

const Data& data() {
  // Initialisation of a local static is thread-safe, so simultaneous first calls still build one
  // instance. The references the lookups return point into it.
  static const Data instance = build_data();
  return instance;
}

const std::vector<std::string>& format_inv() {
  // Starts at the second entry, leaving eleven of the twelve sheets.
  static const std::vector<std::string> sheets(data().formatos_inv.begin() + 1,
                                               data().formatos_inv.end());
  return sheets;
}

// Unlike the lookups below, an unknown year is not an error: 2021 gives "Año3", 2026 gives
// nullopt.
std::optional<std::string> year_column(std::int64_t year) {
  const std::string* column = find(data().year_map_dict, year);
  if (!column) return std::nullopt;
  return *column;
}

const Cell& parametro(std::string_view key) {
  const Cell* value = find(data().parametros_015, key);
  if (!value) {
    throw Error("la tabla parametros_015 no tiene el parámetro \"" + std::string(key) + "\"");
  }
  return *value;
}

// Finds the category first, then the level within it. For category "7", level 3 gives 0.99, level
// 1 an empty cell, and level 0 throws; callers must therefore handle an empty result.
Cell CRA(std::string_view category, std::int64_t level) {
  const CategoryFactors* factors = find(data().CRA, category);
  if (!factors) {
    throw Error("la tabla CRA no tiene la categoría \"" + std::string(category) + "\"");
  }
  const Cell* factor = find(factors->levels, level);
  if (!factor) {
    throw Error("la tabla CRA no tiene el nivel " + std::to_string(level) +
                " para la categoría \"" + std::string(category) + "\"");
  }
  return *factor;
}

Cell VU(std::string_view category) {
  const Cell* years = find(data().VU, category);
  if (!years) throw Error("la tabla VU no tiene la categoría \"" + std::string(category) + "\"");
  return *years;
}

Cell AR(std::int64_t key) {
  // The test is on the pointer, not the value, so key 2008 returns its whole 0 normally and only
  // an unlisted key throws.
  const Cell* years = find(data().AR, key);
  if (!years) throw Error("la tabla AR no tiene la clave " + std::to_string(key));
  return *years;
}

}  // namespace brae::reference
