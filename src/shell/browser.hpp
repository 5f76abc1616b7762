// Opening the user's default browser on the page: xdg-open on Linux, open on
// macOS. The opener is started directly with its arguments, never through a
// shell; when no browser can be opened nothing is reported, since the console
// already shows the address.
#pragma once

#include <string>

#include "shell/config.hpp"

namespace brae::shell {

//! The page's address for a port: http://127.0.0.1:<port>/
std::string page_address(int port);

//! Opens `address` (the page on the default port unless told) in a new browser window.
void open_browser(const std::string& address = page_address(kDefaultPort));

}  // namespace brae::shell
