// Numbers as a Spanish reader writes them: "." between thousands, "," before
// the decimals ("1.234.567,89").
#pragma once

#include <cstdint>
#include <string>

namespace brae::shell {

//! The number rounded to `decimals` places; a value that is not finite is
//! "no finito".
std::string spanish_number(double value, int decimals = 2);
//! A whole number with its thousands marked.
std::string spanish_count(std::int64_t value);

}  // namespace brae::shell
