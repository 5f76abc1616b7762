// The UC cost catalogues of chapters 14 and 15, read once at start from
// app/aux_files, and the installation-cost lookup df_cost_inst that sends each
// inventory row to the catalogue of its chapter.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "reference/catalogue_identity.hpp"
#include "table/table.hpp"

namespace brae::reference {

struct Catalogues {
  Table UC_cap14_df;
  Table UC_cap15_df;
  CatalogueIdentity identity{};
};

inline constexpr const char* kCatalogue14File = "UC_Capitulo14.csv";
inline constexpr const char* kCatalogue15File = "UC_Capitulo15.csv";

//! Reads one semicolon-separated catalogue file (UTF-8, header line, double
//! quotes); a column whose non-empty fields all read as numbers holds numbers,
//! "ValorInstalado" always stays text. A missing or unreadable file is an Error
//! naming it.
Table read_catalogue(const std::filesystem::path& path);
//! Reads both catalogue files from a folder (app/aux_files, or --catalogos),
//! with the identity of the bytes read.
Catalogues load_catalogues(const std::filesystem::path& folder);

//! Whether a row is valued from the chapter-15 catalogue: its "STR
//! construcción" is "*S*" and its UC code's level digit (second character) is 4,
//! 5 or 6. Every other row, an empty one included, goes to chapter 14.
bool in_chapter15(std::string_view str_construccion, std::string_view level_character) noexcept;

//! The catalogue columns of the sheet's set appended to each row, chapter-14 rows
//! first then chapter-15 rows, each in input order. The input is not changed. A
//! catalogue lacking a column of the set is an Error naming the file and column.
//! `inventory_file` names the inventory in the error of a catalogue that lists a
//! code so many times that the rows would not fit a sheet.
Table df_cost_inst(const Catalogues& catalogues, const Table& df,
                   std::optional<std::string_view> sheet = std::nullopt,
                   std::string_view inventory_file = {});

}  // namespace brae::reference
