// The words that place an error; see error_place.hpp.
#include "table/error_place.hpp"

namespace brae {

namespace {

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Text goes in as it stands; any other cell takes its wording from plain_text.
std::string quoted_cell(const Cell& cell) {
  return quoted(cell.is_text() ? std::string(cell.as_text()) : plain_text(cell));
}

// An empty argument yields an empty string, so callers append the result without testing it first.
std::string needed(std::string_view needed_for) {
  return needed_for.empty() ? std::string() : ", que se necesita para " + std::string(needed_for);
}

}  // namespace

// The views are copied into the place's own strings, so it may outlive the arguments. Returning
// *this lets calls chain, and a repeated call replaces the earlier words.
ErrorPlace& ErrorPlace::workbook(std::string_view role, std::string_view file) {
  role_ = role;
  file_ = file;
  return *this;
}

ErrorPlace& ErrorPlace::sheet(std::string_view sheet) {
  sheet_ = sheet;
  return *this;
}

ErrorPlace& ErrorPlace::column(std::string_view column) {
  column_ = column;
  return *this;
}

// The label is turned into a worksheet row here and the table is not kept: label 0 gives row 2,
// whatever the position.
ErrorPlace& ErrorPlace::row(const Table& table, std::size_t position) {
  row_ = worksheet_row(table, position);
  return *this;
}

ErrorPlace& ErrorPlace::asset(const Cell& identifier) {
  asset_ = identifier;
  return *this;
}

ErrorPlace& ErrorPlace::value(const Cell& value) {
  value_ = value;
  return *this;
}

// Each form begins with "el ", which sheet_text() relies on when it cuts three characters.
std::string ErrorPlace::workbook_text() const {
  if (role_.empty()) return file_.empty() ? "el libro" : "el archivo " + quoted(file_);
  return "el libro " + role_ + (file_.empty() ? "" : " (" + quoted(file_) + ")");
}

std::string ErrorPlace::sheet_text() const {
  const bool named_workbook = !role_.empty() || !file_.empty();
  // Dropping "el " lets the article contract: "el libro BRA0" becomes "del libro BRA0".
  return "la hoja " + quoted(sheet_) + (named_workbook ? " del " + workbook_text().substr(3) : "");
}

std::string ErrorPlace::where() const {
  const bool named_workbook = !role_.empty() || !file_.empty();
  std::string text;
  if (named_workbook) {
    text = "en " + workbook_text();
    if (!sheet_.empty()) text += ", hoja " + quoted(sheet_);
  } else {
    text = sheet_.empty() ? "en la tabla" : "en la hoja " + quoted(sheet_);
  }
  if (!column_.empty()) text += ", columna " + quoted(column_);
  if (row_) text += ", fila " + std::to_string(*row_);
  if (asset_) text += ", activo " + quoted_cell(*asset_);
  if (value_) text += ", el valor " + quoted_cell(*value_);
  return text;
}

PlacedError ErrorPlace::error(std::string_view reason) const {
  // "..., el valor "x" no es un número", but "..., fila 3, falta el nivel".
  return PlacedError(where() + (value_ ? " " : ", ") + std::string(reason),
                     std::make_shared<const PlacedError::Parts>(PlacedError::Parts{
                         *this, PlacedError::Form::Reason, std::string(reason), ""}));
}

// The column is kept in the parts' text, not in column_, so that a rebuild can pass it back here.
PlacedError ErrorPlace::missing_column(std::string_view column, std::string_view needed_for) const {
  const std::string place = sheet_.empty() ? "la tabla" : sheet_text();
  return PlacedError(
      place + " no tiene la columna " + quoted(column) + needed(needed_for),
      std::make_shared<const PlacedError::Parts>(PlacedError::Parts{
          *this, PlacedError::Form::MissingColumn, std::string(column), std::string(needed_for)}));
}

// The missing sheet is the one already set through sheet(); only what needs it comes as an
// argument.
PlacedError ErrorPlace::missing_sheet(std::string_view needed_for) const {
  return PlacedError(workbook_text() + " no tiene la hoja " + quoted(sheet_) + needed(needed_for),
                     std::make_shared<const PlacedError::Parts>(PlacedError::Parts{
                         *this, PlacedError::Form::MissingSheet, "", std::string(needed_for)}));
}

// A role or a file name alone counts as naming a workbook and leaves the error as it is. Otherwise
// a copy of the place is completed, since the parts are const and shared between copies of the
// error.
PlacedError PlacedError::in_workbook(std::string_view role, std::string_view file) const {
  if (parts_->place.names_workbook()) return *this;
  ErrorPlace place = parts_->place;
  place.workbook(role, file);
  // The message must be rebuilt by the function that first made it, because each form puts the
  // workbook at a different point of the sentence.
  switch (parts_->form) {
    case Form::MissingColumn:
      return place.missing_column(parts_->text, parts_->needed_for);
    case Form::MissingSheet:
      return place.missing_sheet(parts_->needed_for);
    case Form::Reason:
      break;
  }
  return place.error(parts_->text);
}

}  // namespace brae
