// The reason shown for a failed request or command.
#include "shell/failure_reason.hpp"

#include <new>

namespace brae::shell {

std::string failure_reason(const std::exception& error, const std::vector<std::string>& files) {
  if (dynamic_cast<const std::bad_alloc*>(&error) == nullptr) return error.what();
  std::string reason = "memoria insuficiente para procesar ";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) reason += " y ";
    reason += "\"" + files[i] + "\"";
  }
  return reason;
}

}  // namespace brae::shell
