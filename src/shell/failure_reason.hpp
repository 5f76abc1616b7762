// What a failure tells the user. An error of the program says in its own
// message what went wrong and where; memory running out does not
// (std::bad_alloc says only "std::bad_alloc"), so the user is told instead
// which file could not be processed. Either way the request or command ends
// and nothing else does.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace brae::shell {

//! "memoria insuficiente para procesar "<file>"" (the files joined by "y")
//! when memory ran out; otherwise the error's own message.
std::string failure_reason(const std::exception& error, const std::vector<std::string>& files);

}  // namespace brae::shell
