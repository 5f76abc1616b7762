// The synthetic operator of `valorador ejemplo`: a BRA0, its Listas workbook and
// an adjusted inventory that agree with one another and with the shipped UC
// catalogues, at any size.
//
// The workbooks are built and written one at a time and dropped once written,
// so memory holds at most the largest of them (the inventory). The same size,
// seed and catalogues give the same content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>

#include "reference/catalogues.hpp"

namespace brae::sample {

inline constexpr std::size_t kDefaultRows = 40;
inline constexpr std::uint64_t kDefaultSeed = 1;
inline constexpr const char* kBra0File = "BRA0.xlsx";
inline constexpr const char* kListasFile = "Listas.xlsx";

struct SampleOptions {
  //! Rows of a typical UC sheet (N); the distribution sheets get N and 2N.
  std::size_t rows = kDefaultRows;
  std::uint64_t seed = kDefaultSeed;
};

struct SampleSummary {
  std::size_t bra0_rows = 0;
  std::size_t listas_rows = 0;
  std::size_t inventory_rows = 0;
};

//! Writes BRA0.xlsx, Listas.xlsx and the inventory into `folder` (made when
//! missing), printing one line per workbook to `out`. An Error when the rows
//! exceed kMaxRows, the catalogues lack a kind of unit the sample needs, or a
//! file cannot be written.
SampleSummary write_sample_operator(const std::filesystem::path& folder,
                                    const SampleOptions& options,
                                    const reference::Catalogues& catalogues, std::ostream& out);

}  // namespace brae::sample
