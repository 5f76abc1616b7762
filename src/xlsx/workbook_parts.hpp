// Where a workbook keeps its parts: the workbook part named by the package
// relationships (else by the content types, else at its usual places), and its
// sheets, shared strings and styles named by the workbook's own relationships.
// Sheets are found only through workbook.xml and its relationships, in the
// workbook's order; a sheet part is never guessed from its number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xlsx/zip_package.hpp"

namespace brae::xlsx {

struct SheetPart {
  std::string name;
  //! The zip part holding the sheet; empty when its relationship is missing.
  std::string part;
};

struct WorkbookParts {
  std::string workbook;
  std::vector<SheetPart> sheets;
  std::optional<std::string> shared_strings;
  std::optional<std::string> styles;
  //! The 1904 date system (serial 0 is 1904-01-01) instead of the 1900 one.
  bool date1904 = false;
};

WorkbookParts locate_parts(ZipPackage& package);

//! A relationship target resolved against the folder of its source part.
std::string resolve_target(std::string_view source_part, std::string_view target);

}  // namespace brae::xlsx
