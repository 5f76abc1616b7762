// Messages of the table facility's errors, in the user's language, naming the
// sheet (when the table has one) and the column at fault.
#pragma once

#include <string>
#include <string_view>

#include "table/error_place.hpp"

namespace brae::detail {

//! "la hoja "<sheet>" no tiene la columna "<column>"", or without a sheet name
//! "la tabla no tiene la columna "<column>"".
[[noreturn]] inline void missing_column(const std::string& sheet, std::string_view column) {
  throw ErrorPlace().sheet(sheet).missing_column(column);
}

}  // namespace brae::detail
