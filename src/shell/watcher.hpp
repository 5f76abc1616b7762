// Development mode: the process the user starts is the watcher. It starts the
// serving process (this same executable, the same arguments, its environment
// extended by VALORADOR_SERVING=true) and starts it again whenever one of the
// program's own files changes: the executable itself (a rebuild restarts the
// server) and the files under app/templates and app/static, polled every
// second. SIGINT and SIGTERM are passed on to the serving process and end
// both; when the serving process ends by itself (a port already taken, for
// instance), the watcher ends with its status.
#pragma once

#include <chrono>

namespace brae::shell {

inline constexpr const char* kServingMarkerVariable = "VALORADOR_SERVING";
inline constexpr std::chrono::milliseconds kWatchInterval{1000};
//! How long a stopped serving process may take to end before it is killed.
inline constexpr std::chrono::seconds kStopGrace{10};

//! True in the serving process (the marker variable equals "true").
bool is_serving_process();

//! Runs the watcher with the program's own argv; returns the exit status.
int run_watcher(char** argv);

}  // namespace brae::shell
