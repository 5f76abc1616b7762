// One line of a run's console: printed whole and flushed, so that a line
// printed before a failure is seen.
#pragma once

#include <ostream>
#include <string>

namespace brae::valuation {

inline void say(std::ostream& out, const std::string& line) {
  out << line << std::endl;
}

}  // namespace brae::valuation
