// Errors that end a run. Every failure that reaches the user is an Error whose
// Spanish message names the workbook, sheet, column and, where it helps, the
// row and the value at fault. Expected outcomes are return values, not errors.
#pragma once

#include <stdexcept>
#include <string>

namespace brae {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace brae
