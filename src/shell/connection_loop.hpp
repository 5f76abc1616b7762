// The server's connections, on one thread that polls them all: it accepts new
// connections, reads each request's head (RequestHead) and hands a request to
// a worker only once its head is whole. A worker answers that one request (its
// body read on the worker) and gives the connection back. So a client that
// sends its headers slowly, or keeps a connection open and idle, holds no
// worker: a head must arrive whole within kHeadDeadline and an idle connection
// is closed after kIdleTimeout. Requests without a body (the page, static
// files) are answered ahead of those with one, and kWorkersKeptForPages
// workers never take a body, so clients that post slowly cannot keep the page
// from loading.
//
// A connection is closed after its answer whenever the request's body was not
// read to its end (a refusal answered before the body), its length was not
// certain, or the client or the answer asked to close; bytes that followed a request on the
// connection (a pipelined request) are answered next. Closing after an answer
// stops sending and reads what still arrives for kClosingLinger, so that the
// client can read the answer before the connection goes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Stream;
class TaskQueue;
}  // namespace httplib

namespace brae::shell {

//! A request's head must arrive whole within this time of its first byte.
inline constexpr std::chrono::seconds kHeadDeadline{5};
//! A connection with no request under way is closed after this time.
inline constexpr std::chrono::seconds kIdleTimeout{5};
//! After a closing answer, what still arrives is read and dropped this long.
inline constexpr std::chrono::seconds kClosingLinger{2};
//! Connections held at once; past it, one is closed to make room: the oldest
//! idle one first, a post still waiting for a worker last.
inline constexpr std::size_t kMaxConnections = 256;
//! Requests answered on one connection before it is closed.
inline constexpr std::size_t kMaxRequestsPerConnection = 100;
//! Workers that only take requests without a body (with two workers or
//! fewer in all, one of them takes bodies).
inline constexpr std::size_t kWorkersKeptForPages = 2;

//! Whole HTTP answers the loop sends itself, before any worker sees a request.
struct LoopAnswers {
  std::string head_too_large;  //!< 431: head over kMaxHeadBytes or kMaxHeadLines
  std::string head_too_slow;   //!< 408: head not whole within kHeadDeadline
};

class ConnectionLoop {
 public:
  //! Reads one request from `stream` and answers it; false when the connection
  //! cannot go on. `last` asks the answer to close the connection;
  //! `close_after` is set when the connection is to close after the answer
  //! (the client asked, or the answer says so).
  using ServeRequest = std::function<bool(httplib::Stream& stream, bool last, bool& close_after)>;

  ConnectionLoop(ServeRequest serve, LoopAnswers answers);
  ~ConnectionLoop();
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;

  //! Serves the connections of the listening socket `listening` (owned by the
  //! caller) until stop(), answering requests on `workers`, which must run
  //! `worker_count` tasks at once. Returns once every request under way has
  //! ended; the listening socket is left open.
  void run(int listening, httplib::TaskQueue& workers, std::size_t worker_count);
  //! Ends run(), from any thread; also before run() has begun.
  void stop();
  bool is_running() const { return running_; }

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;

  void accept_new(int listening, Clock::time_point now);
  bool close_oldest_unused();
  void read_some(Connection& connection, Clock::time_point now);
  void look_at_head(Connection& connection, Clock::time_point now);
  void refuse(Connection& connection, const std::string& answer, Clock::time_point now);
  void close_after_answer(Connection& connection, Clock::time_point now);
  void close_now(Connection& connection);
  void expire(Clock::time_point now);
  void take_finished(Clock::time_point now);
  void dispatch(httplib::TaskQueue& workers, std::size_t worker_count);
  void serve_turn(Connection& connection);
  void wake();
  void drain_wakeups();

  ServeRequest serve_;
  LoopAnswers answers_;
  int wake_fd_ = -1;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> running_{false};

  // Owned by the loop's thread.
  std::vector<std::unique_ptr<Connection>> connections_;
  std::deque<Connection*> ready_without_body_;
  std::deque<Connection*> ready_with_body_;
  std::size_t busy_ = 0;
  std::size_t busy_with_body_ = 0;
  Clock::time_point accept_paused_until_{};

  // Handed back by the workers.
  std::mutex finished_mutex_;
  std::vector<Connection*> finished_;
};

}  // namespace brae::shell
