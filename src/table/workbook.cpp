// Workbook: sheets by name, in the order they were added.
#include "table/workbook.hpp"

#include "table/error_place.hpp"

namespace brae {

namespace {

// Keeps sheet names and tables in two parallel vectors, where one index serves both, so they must
// grow together. Adding and lookup scan the names for an exact match, which keeps each name
// unique. A failed lookup ends in an error that names the file.
[[noreturn]] void missing_sheet(const std::string& file, std::string_view sheet) {
  throw ErrorPlace().workbook("", file).sheet(sheet).missing_sheet();
}

}  // namespace

void Workbook::add(std::string sheet, Table table) {
  // Must come before the name is moved into names_ below.
  table.set_name(sheet);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == sheet) {
      tables_[i] = std::move(table);
      return;
    }
  }
  names_.push_back(std::move(sheet));
  // Growth may reallocate, so references obtained earlier from sheet() or at() can dangle.
  tables_.push_back(std::move(table));
}

bool Workbook::has(std::string_view sheet) const noexcept {
  for (const std::string& name : names_) {
    if (name == sheet) return true;
  }
  return false;
}

const Table& Workbook::sheet(std::string_view sheet) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == sheet) return tables_[i];
  }
  missing_sheet(file_name_, sheet);
}

Table& Workbook::sheet(std::string_view sheet) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == sheet) return tables_[i];
  }
  missing_sheet(file_name_, sheet);
}

}  // namespace brae
