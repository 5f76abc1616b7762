// The operating system's reason for a failed file or folder operation, in the
// user's language: the system's own texts (strerror) are English, and every
// text that reaches the user is Spanish.
#pragma once

#include <string>
#include <system_error>

namespace brae {

//! The reason for the error number `error` (an errno value), in Spanish.
std::string system_reason(int error);
//! The reason for a failed std::filesystem call, in Spanish.
std::string system_reason(const std::error_code& error);

}  // namespace brae
