// The installation-cost lookup df_cost_inst: each inventory row is sent to the
// catalogue of its chapter and gains the catalogue columns its sheet needs.
//
// A row belongs to chapter 15 when it was built under "STR construcción" "*S*"
// and its UC code is of level 4, 5 or 6 (the second character of the code);
// every other row, an empty code or STR value included, belongs to chapter 14.
// Each row is left-joined with its chapter's catalogue alone: a code missing
// there gets empty catalogue cells and is not looked up in the other chapter.
// The result holds the chapter-14 rows, then the chapter-15 rows, each in input
// order, labelled 0..n-1.
#include <algorithm>
#include <string>

#include "reference/catalogues.hpp"
#include "reference/inventory_schema.hpp"
#include "reference/names.hpp"
#include "table/error.hpp"
#include "table/error_place.hpp"

namespace brae::reference {

using namespace names;

namespace {
//! The chapter a row is routed to, a join key that lives only inside the
//! lookup. Its leading control character cannot occur in a workbook's column
//! name (xlsx text excludes it), so it never meets an inventory column.
const std::string kChapterKey =
    "\x1f"
    "capitulo";
constexpr int kChapter14 = 14;
constexpr int kChapter15 = 15;

//! The catalogue restricted to the set; a column it lacks is an Error naming the
//! catalogue file, whether or not any row goes to it.
Table catalogue_part(const Table& catalogue, const char* file,
                     const std::vector<std::string>& columns) {
  for (const std::string& column : columns) {
    if (!catalogue.has(column)) {
      throw Error("el catálogo \"" + std::string(file) + "\" no tiene la columna \"" + column +
                  "\"");
    }
  }
  return catalogue.select(columns);
}

Table with_chapter(Table catalogue, int chapter) {
  catalogue.set(kChapterKey, Cell(chapter));
  return catalogue;
}

void require_inventory_columns(const Table& df, std::optional<std::string_view> sheet) {
  const std::string sheet_name = sheet ? std::string(*sheet) : df.name();
  for (std::string_view column : {kUnidadConstructiva, kSTRConstruccion}) {
    if (!df.has(column)) throw ErrorPlace().sheet(sheet_name).missing_column(column);
  }
}

//! Rows of chapter 15: "*S*" and a code of level 4, 5 or 6.
Mask chapter15_rows(const Table& df) {
  const Column& str = df[kSTRConstruccion];
  const Column levels = second_char(df[kUnidadConstructiva]);
  Mask rows(df.rows());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r] = str[r].is_text() && levels[r].is_text() &&
              in_chapter15(str[r].as_text(), levels[r].as_text());
  }
  return rows;
}

}  // namespace

bool in_chapter15(std::string_view str_construccion, std::string_view level_character) noexcept {
  return str_construccion == kSTR_S &&
         (level_character == "4" || level_character == "5" || level_character == "6");
}

Table df_cost_inst(const Catalogues& catalogues, const Table& df,
                   std::optional<std::string_view> sheet, std::string_view inventory_file) {
  require_inventory_columns(df, sheet);
  const std::vector<std::string>& columns = catalogue_columns(sheet);
  Table units = stack(
      with_chapter(catalogue_part(catalogues.UC_cap14_df, kCatalogue14File, columns), kChapter14),
      with_chapter(catalogue_part(catalogues.UC_cap15_df, kCatalogue15File, columns), kChapter15));

  // The chapter-14 rows, then the chapter-15 rows, each in input order, are
  // joined at once on (chapter, code): a row meets only its own chapter's units.
  const Mask in_chapter15 = chapter15_rows(df);
  const std::size_t chapter14_count = df.rows() - in_chapter15.count();
  Table routed = df.take(order_with_rows_last(in_chapter15));
  Column chapter(routed.rows(), Cell(kChapter14));
  std::fill(chapter.begin() + static_cast<std::ptrdiff_t>(chapter14_count), chapter.end(),
            Cell(kChapter15));
  routed.set(kChapterKey, std::move(chapter));

  units.set_name(std::string(kCatalogue14File) + "\" o \"" + kCatalogue15File);
  const JoinOptions options{.name = "el cruce con el catálogo de UC",
                            .left_workbook = {"", std::string(inventory_file)},
                            .key_names = {"capítulo", kUnidadConstructiva}};
  Table result = left_join(routed, units, {kChapterKey, std::string(kUnidadConstructiva)}, options);
  result.drop(kChapterKey);
  result.set_name(df.name());
  return result;
}

}  // namespace brae::reference
