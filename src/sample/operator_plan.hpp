// The plan of the sample operator: its size, its substations and lines, how
// many rows each sheet of each workbook gets, and the identifiers of its assets.
//
// The three workbooks are built one after the other and never held together,
// so whatever one needs of another is a rule of this plan rather than a lookup:
// the BRA0 row j of a sheet has the identifier bra0_id(sheet, j) and is of type
// "CRIFO" exactly when bra0_is_crifo(j); the inventory's BRAFO rows point at
// those identifiers, and the Listas workbook is drawn from the BRA0 itself.
//
// Identifiers of different sources never meet by accident: inventory rows,
// BRA0 rows and identifiers found nowhere live in disjoint ranges of each sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reference/catalogues.hpp"
#include "sample/catalogue_codes.hpp"
#include "sample/random.hpp"

namespace brae::sample {

// Sheet numbers are the "formatoN" of the sheet names.
inline constexpr int kBasicSubstations = 2;
inline constexpr int kBasicLines = 3;
inline constexpr int kTransformers = 4;
inline constexpr int kCompensations = 5;
inline constexpr int kSubstationUnits = 6;
inline constexpr int kLineUnits = 7;
inline constexpr int kLineEquipment = 8;
inline constexpr int kSubstationEquipment = 9;
inline constexpr int kControlCentre = 10;
inline constexpr int kDistributionTransformers = 11;
inline constexpr int kDistributionNetworks = 12;

//! The sheet name of a sheet number 1..12 ("formato4_UC_transformadores"...).
const char* sheet_name(int sheet);

//! The BRA0 sheets draw from streams of their own: this plus the sheet number
//! (the inventory sheets use their sheet number).
inline constexpr int kStreamBra0 = 100;

//! Largest --filas: the largest sheet (the distribution networks, twice N plus
//! its planted rows) must fit in a worksheet.
inline constexpr std::size_t kMaxRows = 500000;

class OperatorPlan {
 public:
  OperatorPlan(std::size_t rows, std::uint64_t seed, const reference::Catalogues& catalogues);

  std::size_t rows() const noexcept { return rows_; }
  std::uint64_t seed() const noexcept { return seed_; }
  const CatalogueCodes& codes() const noexcept { return codes_; }
  Random stream(int purpose) const noexcept { return Random::stream(seed_, purpose); }

  //! Substations are numbered 1..substations(), lines 1..lines().
  std::int64_t substations() const noexcept { return substations_; }
  std::int64_t lines() const noexcept { return lines_; }
  //! The highest voltage level of a substation's units: 2 to 5.
  static int substation_level(std::int64_t ius) noexcept;
  //! The voltage level of a line (2 to 4) and its operating voltage in kV.
  static int line_level(std::int64_t iul) noexcept;
  static double line_voltage(std::int64_t iul) noexcept;

  //! Rows an inventory UC sheet gets beyond its planted ones.
  std::size_t random_rows(int sheet) const noexcept;
  //! Rows of a BRA0 sheet (4 to 12).
  std::size_t bra0_rows(int sheet) const noexcept;

  static std::int64_t inventory_id(int sheet, std::size_t row) noexcept;
  static std::int64_t bra0_id(int sheet, std::size_t row) noexcept;
  static std::int64_t unmatched_id(int sheet, std::size_t row) noexcept;
  //! Whether the BRA0 row j of any sheet is of type "CRIFO".
  static bool bra0_is_crifo(std::size_t row) noexcept;
  //! The first BRA0 row of type "CRIFO".
  static constexpr std::size_t kFirstCrifoRow = 3;

 private:
  std::size_t rows_;
  std::uint64_t seed_;
  CatalogueCodes codes_;
  std::int64_t substations_;
  std::int64_t lines_;
};

//! Years of the sample: assets enter between 2005 and 2025; the BRA0 holds
//! assets that entered up to its base year 2018.
inline constexpr std::int64_t kFirstYear = 2005;
inline constexpr std::int64_t kLastYear = 2025;
inline constexpr std::int64_t kBaseYear = 2018;

}  // namespace brae::sample
