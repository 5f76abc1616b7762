// Where an error is: the words that place a failure in a workbook, sheet,
// column, worksheet row, asset and value, in one form for every rule, so that
// each message tells the user plainly what to look at:
//
//   en el libro Listas ("Listas.xlsx"), hoja "CasasControl", columna "IUS", fila 3,
//   el valor "A7" no es un número
//   la hoja "formato6_UC_SE" del libro BRA0 ("BRA0.xlsx") no tiene la columna "IUS"
//
// Worksheet rows come from row labels, never from positions: a table read from
// a file is labelled 0..n-1 from its first data row (row 2 of the worksheet, row
// 1 holds the column names), and filters keep labels, so a filtered table still
// names its rows as the file does. A table whose rows were joined or reordered
// names its rows by asset instead ("activo" and the row's "IUA ajustado").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "table/error.hpp"
#include "table/table.hpp"

namespace brae {

//! The worksheet row of a table's first data row: row 1 holds the column names.
inline constexpr std::int64_t kFirstDataRow = 2;

//! The worksheet row of a table row, from its label.
inline std::int64_t worksheet_row(const Table& table, std::size_t position) {
  return table.labels()[position] + kFirstDataRow;
}

class PlacedError;

class ErrorPlace {
 public:
  //! The workbook, by its role ("BRA0", "Listas"; empty for an inventory) and
  //! its file name (empty when unknown).
  ErrorPlace& workbook(std::string_view role, std::string_view file);
  ErrorPlace& sheet(std::string_view sheet);
  ErrorPlace& column(std::string_view column);
  //! The worksheet row of row `position` of `table`, from its label.
  ErrorPlace& row(const Table& table, std::size_t position);
  //! The asset of a row whose place in the worksheet is lost (its "IUA ajustado").
  ErrorPlace& asset(const Cell& identifier);
  ErrorPlace& value(const Cell& value);

  //! "en el libro W, hoja "S", columna "C", fila N, activo "A", el valor "V"",
  //! each part when given ("en la hoja ..." without workbook, "en la tabla"
  //! without workbook and sheet).
  std::string where() const;
  //! "el libro Listas ("f")", "el archivo "f"", "el libro BRA0", "el libro".
  std::string workbook_text() const;
  //! "la hoja "S" del libro W", or "la hoja "S"" without workbook.
  std::string sheet_text() const;

  //! where() followed by the reason: of the value when one is given ("no es un
  //! número"), else of the place ("falta el nivel del transformador").
  PlacedError error(std::string_view reason) const;
  //! "<sheet_text()> no tiene la columna "C"", and what needs it when given.
  PlacedError missing_column(std::string_view column, std::string_view needed_for = {}) const;
  //! "<workbook_text()> no tiene la hoja "S"", and what needs it when given.
  PlacedError missing_sheet(std::string_view needed_for = {}) const;

  //! Whether a workbook is named.
  bool names_workbook() const noexcept { return !role_.empty() || !file_.empty(); }

 private:
  std::string role_;
  std::string file_;
  std::string sheet_;
  std::string column_;
  std::optional<std::int64_t> row_;
  std::optional<Cell> asset_;
  std::optional<Cell> value_;
};

//! An error built by an ErrorPlace, which remembers its place and reason: a
//! caller that knows the workbook a step did not know (the summary knows the
//! file of the sheets it is given) places it there, so that the message names
//! the workbook once, in its place ("en el archivo "f", hoja "S", ...").
class PlacedError : public Error {
 public:
  //! The same error in that workbook when its place names none; else a copy.
  PlacedError in_workbook(std::string_view role, std::string_view file) const;

 private:
  friend class ErrorPlace;
  enum class Form { Reason, MissingColumn, MissingSheet };
  struct Parts {
    ErrorPlace place;
    Form form;
    std::string text;        //!< the reason, or the missing column
    std::string needed_for;  //!< of a missing column or sheet
  };
  PlacedError(const std::string& message, std::shared_ptr<const Parts> parts)
      : Error(message), parts_(std::move(parts)) {}
  std::shared_ptr<const Parts> parts_;
};

}  // namespace brae
