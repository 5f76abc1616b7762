// The message of the error a call raises, for tests that compare what the user
// is told.
#pragma once

#include <functional>
#include <string>

#include "table/error.hpp"

namespace brae {

//! The message of the Error the call raises; empty when it raises none.
inline std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

}  // namespace brae
