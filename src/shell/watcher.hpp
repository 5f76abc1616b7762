// Development mode: the process the user starts is the watcher. It starts the
// serving process (this same executable, the same arguments, its environment
// extended by VALORADOR_SERVING=true) and starts it again whenever one of the
// program's own files changes: the executable itself (a rebuild restarts the
// server) and the files under app/templates and app/static, polled every
// second. SIGINT and SIGTERM are passed on to the serving process and end
// both.
//
// A serving process tells the watcher when it has begun to serve (one byte on
// a pipe named by VALORADOR_READY_FD). One that ends before that (a port
// already taken, a missing catalogue) or stops in order (status 0) ends the
// watcher with its status. One that dies after it has served (killed, out of
// memory, a crash, a non-zero status) is started again at once, with a line
// saying why; after kMaxQuickDeaths such deaths in a row, each within
// kQuickDeathWindow of its start, the watcher gives up and ends with the last
// one's status.
#pragma once

#include <chrono>

namespace brae::shell {

inline constexpr const char* kServingMarkerVariable = "VALORADOR_SERVING";
inline constexpr std::chrono::milliseconds kWatchInterval{1000};
//! How long a stopped serving process may take to end before it is killed.
inline constexpr std::chrono::seconds kStopGrace{10};
inline constexpr const char* kServingReadyVariable = "VALORADOR_READY_FD";
//! A serving process that dies this soon after its start died quickly.
inline constexpr std::chrono::seconds kQuickDeathWindow{10};
//! Quick deaths in a row after which the serving process is not started again.
inline constexpr int kMaxQuickDeaths = 3;

//! True in the serving process (the marker variable equals "true").
bool is_serving_process();

//! In the serving process, once it serves: tells its watcher, when it has one.
void tell_watcher_serving();

//! Runs the watcher with the program's own argv; returns the exit status.
int run_watcher(char** argv);

}  // namespace brae::shell
