// Workbook: an ordered map from sheet name to Table; one xlsx file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/table.hpp"

namespace brae {

class Workbook {
 public:
  Workbook() = default;
  explicit Workbook(std::string file_name) : file_name_(std::move(file_name)) {}

  //! The file the workbook was read from, for error messages (may be empty).
  const std::string& file_name() const noexcept { return file_name_; }
  void set_file_name(std::string name) { file_name_ = std::move(name); }

  //! Adds a sheet at the end, or replaces the sheet of that name in its place.
  //! The table takes the sheet's name.
  void add(std::string sheet, Table table);
  bool has(std::string_view sheet) const noexcept;
  //! A sheet by name; a missing one is an Error naming the file and the sheet.
  const Table& sheet(std::string_view sheet) const;
  Table& sheet(std::string_view sheet);

  const std::vector<std::string>& sheet_names() const noexcept { return names_; }
  std::size_t size() const noexcept { return names_.size(); }
  bool empty() const noexcept { return names_.empty(); }
  const Table& at(std::size_t i) const { return tables_[i]; }
  Table& at(std::size_t i) { return tables_[i]; }

 private:
  std::string file_name_;
  std::vector<std::string> names_;
  std::vector<Table> tables_;
};

}  // namespace brae
