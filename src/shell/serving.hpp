// The serving process: builds the application, binds the port, opens the
// browser 1.0 s after its start (unless told not to), prints the address and
// serves until SIGINT or SIGTERM.
#pragma once

#include <chrono>
#include <ostream>

#include "shell/config.hpp"

namespace brae::shell {

inline constexpr std::chrono::milliseconds kBrowserDelay{1000};

struct ServeOptions {
  int port = kDefaultPort;
  bool open_browser = true;
};

//! Returns the process exit status: non-zero when the start fails (reference
//! data missing, port taken), with the reason printed to `out`.
int serve(const ServeOptions& options, std::ostream& out);

}  // namespace brae::shell
