// Element-wise operations pair rows by position: their operands must have the
// same number of rows. A mismatch is a fault of the calling rule, reported as an
// Error rather than read past the end of a column.
#pragma once

#include <cstddef>
#include <string>

#include "table/error.hpp"

namespace brae::detail {

inline void require_same_length(std::size_t a, std::size_t b, const char* operation) {
  if (a == b) return;
  throw Error(std::string("operación entre columnas de distinta longitud (") + operation + ": " +
              std::to_string(a) + " y " + std::to_string(b) + " filas)");
}

}  // namespace brae::detail
