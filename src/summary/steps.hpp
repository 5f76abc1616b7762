// The steps of the summary run, each in a file of its own: the summary tables
// and the addition into them, the transformer split, the substation levels and
// re-assignment, and the control-centre spreading.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference/names.hpp"
#include "table/workbook.hpp"

namespace brae::summary {

//! The inventory types summed, in the order of the families.
inline constexpr std::array<const char*, 3> kInventoryTypes = {
    reference::names::kINVA, reference::names::kINVTR, reference::names::kBRAFO};
//! The levels of the summary tables, N1..N4.
inline constexpr std::array<std::int64_t, 4> kSummaryLevels = {1, 2, 3, 4};

//! Base-inventory assets that left operation in this year are counted in the next.
inline constexpr std::int64_t kShiftedYear = 2018;
inline constexpr std::int64_t kShiftedToYear = 2019;

// The sheets of a valued inventory (inventory_sheets.cpp).

//! The sheets of the eleven that `file` has, in their order, moved out of it.
Workbook inventory_sheets(Workbook file);
//! A valued inventory may lack UC sheets (module 1 leaves out a sheet without
//! rows to value), which are then taken as sheets without rows. An Error when it
//! lacks a basic sheet, or has none of the eleven.
void check_valued_inventory(const Workbook& dfs);

// The rows summed and their values (summed_values.cpp).

//! One of the three inventory types the summary sums.
bool is_summed_type(const Cell& type);
//! Whether a row reaches a summary table, or the first reason it does not, in
//! the order the tests are made: its inventory type, its level, its category,
//! its entry year.
enum class RowFate : std::uint8_t { summed, other_type, level, no_category, no_year };
//! The fate of each row; with no "Categoria" or no "Año entrada operación"
//! column, no row is summed ("Tipo Inventario" and "NT" are read).
std::vector<RowFate> row_fates(const Table& rows);
//! The rows whose fate is to be summed.
Mask summed_of(const std::vector<RowFate>& fates);
//! The summary table of each row, numbered type by type and level by level
//! (INVA N1 is 0, BRAFO N4 is 11); empty for a row of another type or level.
Column table_slots(const Table& rows);
//! The rows summed into a table: of the three types, at a level 1 to 4, with a
//! category and an entry year. None when the table has no category or year.
Mask summed_rows(const Table& rows);
//! A text in `column` on a summed row is an Error naming the sheet, column,
//! worksheet row (from the label), the asset ("IUA ajustado" when the table
//! has it) and the value; texts on other rows are left alone.
void refuse_texts(const Table& rows, const Mask& summed, std::string_view column);
//! In place: the texts "inf" and "-inf" in the number columns the summary reads
//! ("ValorReconocido", the winding shares) become the infinite values module 1
//! wrote as them.
void read_back_infinite_values(Table& rows);

// Summary tables (summary_tables.cpp).

//! A new summary table: "Categoria" 1..12, then "Año1".."Año7", all whole 0.
Table summary_table(std::string name);
//! Adds the sums of "ValorReconocido" by "Categoria" and "Año entrada operación"
//! of `selection` into `summary` (changed in place): years through the summary's
//! year columns, a year outside them as a column headed by that year (a number
//! as a number, a text as a text, so 2017 and "2017" head two columns); categories
//! and years the table lacks add rows (ascending) and columns (in order of first
//! arrival). Rows with an empty category or year add nothing.
void add_to_summary(Table& summary, const Table& selection);
//! The value a summary table holds, every category and year column, in
//! extended precision.
long double table_total(const Table& summary);

// Transformer sheet (transformer_split.cpp).

//! The transformer sheet with each three-winding row replaced by its two
//! low-voltage parts, after the other rows: "NT" the winding's level and
//! "ValorReconocido" times the winding's share. Takes the sheet (returned as it
//! is when it has no three-winding row).
Table split_three_winding_transformers(Table sheet);
//! The three-winding rows of the transformer sheet, the rows that are split.
Mask three_winding_rows(const Table& sheet);

// Substation sheet (substation_levels.cpp).

struct SubstationLevels {
  //! The distinct levels among 4, 3 and 2 of the sheet (5 counting as 4), descending.
  std::vector<std::int64_t> nt_values;
  std::size_t nt_len = 0;
};

//! The levels over which the control-centre values are spread. A level that is
//! not a whole number is an Error naming the sheet, row and value.
SubstationLevels substation_levels(const Table& sheet);
//! The substation sheet with the units attached to three-winding transformers
//! filed under a level of their own, after the other rows. Takes the sheet
//! (returned as it is when it has no such unit).
Table reassign_transformer_units(Table sheet);

// Control-centre sheet (control_centre_spread.cpp).

//! The control-centre values, summed by type and entry year and spread evenly
//! over the substation levels, in category 10. A new table with the columns
//! "Tipo Inventario", "Año entrada operación", "NT", "ValorReconocido",
//! "Categoria". Values to spread with no level to spread them over are an Error.
Table spread_control_centres(const Table& sheet, const std::optional<SubstationLevels>& levels);
//! The control-centre rows whose values are spread: of the three types, with
//! an entry year.
Mask spread_rows(const Table& sheet);

}  // namespace brae::summary
