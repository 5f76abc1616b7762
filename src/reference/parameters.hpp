// The regulatory lists and constants of the methodology, compiled in and
// read-only: the inventory sheet names, the summary's year columns, the named
// parameters and the three tables by asset category (CRA, VU, AR).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/cell.hpp"

namespace brae::reference {

struct CategoryFactors {
  std::string descripcion;
  //! Level (0..4) to factor; an absent level is a dash of the table (looking it
  //! up is an error), an empty cell an entry that holds the empty value.
  std::vector<std::pair<std::int64_t, Cell>> levels;
};

struct Data {
  std::vector<std::string> formatos_inv;                            //!< the twelve sheets
  std::vector<std::pair<std::int64_t, std::string>> year_map_dict;  //!< 2019 -> "Año1" ...
  std::vector<std::pair<std::string, Cell>> parametros_015;         //!< in their order
  std::vector<std::pair<std::string, CategoryFactors>> CRA;         //!< "1".."12", "0"
  std::vector<std::pair<std::string, Cell>> VU;
  std::vector<std::pair<std::int64_t, Cell>> AR;  //!< 2007, 2008
};

//! The read-only map, built once on first use.
const Data& data();

//! The eleven sheets both modules read: formatos_inv from its second entry.
const std::vector<std::string>& format_inv();
//! Summary column of an entry year ("Año1" for 2019), none outside 2019..2025.
std::optional<std::string> year_column(std::int64_t year);
//! A named parameter of parametros_015; an unknown key is an Error.
const Cell& parametro(std::string_view key);
//! CRA factor at a category text and level; an absent category or level is an
//! Error naming the table, the category and the level.
Cell CRA(std::string_view category, std::int64_t level);
//! Useful life of a category; an absent category is an Error naming it.
Cell VU(std::string_view category);
//! Years taken off the useful life: key 2007 or 2008.
Cell AR(std::int64_t key);

}  // namespace brae::reference
