// Sizes, network layout and identifier ranges of the sample operator.
#include "sample/operator_plan.hpp"

#include "reference/names.hpp"

#include <algorithm>
#include <array>

namespace brae::sample {

using namespace reference::names;

namespace {

// Rows per N of each inventory sheet, in sixteenths: the substation units are
// the typical sheet (N rows), the distribution sheets the large ones (N and 2N).
constexpr std::array<std::size_t, 13> kSixteenthsOfN = {0, 0, 0, 0, 2, 1, 16, 8, 4, 8, 1, 16, 32};
// The BRA0 holds a quarter as many rows as the inventory sheet, at least these.
constexpr std::size_t kMinBra0Rows = 14;
constexpr std::size_t kBra0Share = 4;
constexpr std::size_t kMinDistributionBra0Rows = 4;
constexpr std::size_t kDistributionBra0Share = 40;
// Units per substation and per line, and the smallest network.
constexpr std::size_t kUnitsPerSubstation = 25;
constexpr std::size_t kUnitsPerLine = 10;
constexpr std::int64_t kMinSubstations = 6;
constexpr std::int64_t kMinLines = 6;
// Identifier ranges within a sheet's block of ten million.
constexpr std::int64_t kSheetBlock = 10'000'000;
constexpr std::int64_t kBra0Offset = 5'000'000;
constexpr std::int64_t kUnmatchedOffset = 8'000'000;
constexpr std::size_t kCrifoEvery = 11;

constexpr std::array<const char*, 12> kSheetNames = {
    kHojaProyectos,      kHojaBasicaSE, kHojaBasicaLineas, kHojaTransformadores,
    kHojaCompensaciones, kHojaUCSE,     kHojaLineas,       kHojaEqLinea,
    kHojaEquiposSE,      kHojaCC,       kHojaTrafosN1,     kHojaRedesN1};

}  // namespace

const char* sheet_name(int sheet) {
  return kSheetNames.at(static_cast<std::size_t>(sheet - 1));
}

OperatorPlan::OperatorPlan(std::size_t rows, std::uint64_t seed,
                           const reference::Catalogues& catalogues)
    : rows_(rows),
      seed_(seed),
      codes_(catalogues),
      substations_(std::max<std::int64_t>(kMinSubstations,
                                          static_cast<std::int64_t>(rows / kUnitsPerSubstation))),
      lines_(std::max<std::int64_t>(kMinLines, static_cast<std::int64_t>(rows / kUnitsPerLine))) {}

int OperatorPlan::substation_level(std::int64_t ius) noexcept {
  return 2 + static_cast<int>((ius + 1) % 4);  // substation 1 is of level 4
}

int OperatorPlan::line_level(std::int64_t iul) noexcept {
  return 2 + static_cast<int>(iul % 3);  // line 1 is of level 3
}

double OperatorPlan::line_voltage(std::int64_t iul) noexcept {
  switch (line_level(iul)) {
    case 2:
      return 13.2;
    case 3:
      return iul % 2 == 1 ? 44.0 : 34.5;  // line 1 runs at 44 kV
    default:
      return 115.0;
  }
}

std::size_t OperatorPlan::random_rows(int sheet) const noexcept {
  return rows_ * kSixteenthsOfN.at(static_cast<std::size_t>(sheet)) / 16;
}

std::size_t OperatorPlan::bra0_rows(int sheet) const noexcept {
  if (sheet >= kDistributionTransformers) {
    return std::max(kMinDistributionBra0Rows, random_rows(sheet) / kDistributionBra0Share);
  }
  return std::max(kMinBra0Rows, random_rows(sheet) / kBra0Share);
}

std::int64_t OperatorPlan::inventory_id(int sheet, std::size_t row) noexcept {
  return sheet * kSheetBlock + static_cast<std::int64_t>(row) + 1;
}

std::int64_t OperatorPlan::bra0_id(int sheet, std::size_t row) noexcept {
  return sheet * kSheetBlock + kBra0Offset + static_cast<std::int64_t>(row) + 1;
}

std::int64_t OperatorPlan::unmatched_id(int sheet, std::size_t row) noexcept {
  return sheet * kSheetBlock + kUnmatchedOffset + static_cast<std::int64_t>(row) + 1;
}

bool OperatorPlan::bra0_is_crifo(std::size_t row) noexcept {
  return row % kCrifoEvery == kFirstCrifoRow;
}

}  // namespace brae::sample
