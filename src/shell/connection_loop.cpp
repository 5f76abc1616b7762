// The loop's turn: poll the wake-up descriptor, the listening socket and every
// connection that waits for bytes (idle, head arriving, closing); take back the
// connections the workers have finished with; read what arrived; accept new
// connections; end those past their deadline; hand whole requests to free
// workers. A connection belongs to the loop's thread except while a worker
// serves it; the hand-over goes through the workers' queue one way and through
// `finished_` the other.
#include "shell/connection_loop.hpp"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "shell/connection_stream.hpp"
#include "shell/request_head.hpp"
#include "table/error.hpp"
#include "table/system_reason.hpp"

namespace brae::shell {
namespace {

//! Bytes read from a connection at a time.
constexpr std::size_t kReadPiece = 16 * 1024;
//! Connections accepted in one turn, so that a burst of them cannot hold up
//! the others.
constexpr int kAcceptsPerTurn = 64;
//! How long accepting pauses when the process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause{100};
//! The longest the loop sleeps between two looks at the clock.
constexpr std::chrono::milliseconds kLongestSleep{1000};

}  // namespace

struct ConnectionLoop::Connection {
  enum class Phase { idle, reading_head, queued, serving, closing, closed };

  int socket = -1;
  Phase phase = Phase::idle;
  std::string received;        //!< bytes not yet answered, from a request's first
  RequestHead head;            //!< of the request at the front of `received`
  Clock::time_point since;     //!< when the phase began
  Clock::time_point deadline;  //!< when an idle, reading_head or closing phase ends
  std::size_t requests = 0;
  bool counted_with_body = false;
  // Set by the worker at the end of its turn.
  bool keep_open = false;  //!< serve its next request
  bool broken = false;     //!< close at once, without lingering
};

ConnectionLoop::ConnectionLoop(ServeRequest serve, LoopAnswers answers)
    : serve_(std::move(serve)), answers_(std::move(answers)) {
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    throw Error("No se puede preparar el servidor: " + system_reason(errno));
  }
}

ConnectionLoop::~ConnectionLoop() {
  for (auto& connection : connections_)
    close_now(*connection);
  ::close(wake_fd_);
}

void ConnectionLoop::stop() {
  stop_requested_ = true;
  wake();
}

void ConnectionLoop::wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
}

void ConnectionLoop::drain_wakeups() {
  std::uint64_t count = 0;
  while (::read(wake_fd_, &count, sizeof count) > 0) {
  }
}

void ConnectionLoop::run(int listening, httplib::TaskQueue& workers, std::size_t worker_count) {
  using Phase = Connection::Phase;
  running_ = true;
  ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) | O_NONBLOCK);
  std::vector<pollfd> polled;
  std::vector<Connection*> polled_connections;
  while (!stop_requested_) {
    Clock::time_point now = Clock::now();
    const bool accepting = now >= accept_paused_until_;
    Clock::time_point wake_at = accepting ? now + kLongestSleep : accept_paused_until_;
    polled.assign({{wake_fd_, POLLIN, 0}, {accepting ? listening : -1, POLLIN, 0}});
    polled_connections.clear();
    for (const auto& connection : connections_) {
      if (connection->phase != Phase::idle && connection->phase != Phase::reading_head &&
          connection->phase != Phase::closing) {
        continue;
      }
      polled.push_back({connection->socket, POLLIN, 0});
      polled_connections.push_back(connection.get());
      wake_at = std::min(wake_at, connection->deadline);
    }
    const auto sleep =
        std::chrono::duration_cast<std::chrono::milliseconds>(wake_at - now).count() + 1;
    ::poll(polled.data(), polled.size(), static_cast<int>(std::max<std::int64_t>(sleep, 0)));

    now = Clock::now();
    if (polled[0].revents != 0) drain_wakeups();
    take_finished(now);
    for (std::size_t i = 0; i < polled_connections.size(); ++i) {
      if (polled[i + 2].revents != 0) read_some(*polled_connections[i], now);
    }
    if (polled[1].revents != 0) accept_new(listening, now);
    expire(now);
    dispatch(workers, worker_count);
    std::erase_if(connections_, [](const auto& c) { return c->phase == Phase::closed; });
  }

  // Stopping: requests under way end (a body still arriving is cut short), the
  // rest close now.
  ready_without_body_.clear();
  ready_with_body_.clear();
  for (auto& connection : connections_) {
    if (connection->phase == Phase::serving) {
      ::shutdown(connection->socket, SHUT_RD);
    } else {
      close_now(*connection);
    }
  }
  while (busy_ > 0) {
    pollfd wake_entry{wake_fd_, POLLIN, 0};
    ::poll(&wake_entry, 1, static_cast<int>(kLongestSleep.count()));
    drain_wakeups();
    take_finished(Clock::now());
  }
  connections_.clear();
  running_ = false;
}

void ConnectionLoop::accept_new(int listening, Clock::time_point now) {
  for (int i = 0; i < kAcceptsPerTurn; ++i) {
    const int socket = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      const bool out_of_descriptors = errno == EMFILE || errno == ENFILE;
      if (out_of_descriptors && !close_oldest_unused()) accept_paused_until_ = now + kAcceptPause;
      return;
    }
    const auto open = std::count_if(connections_.begin(), connections_.end(), [](const auto& c) {
      return c->phase != Connection::Phase::closed;
    });
    if (static_cast<std::size_t>(open) >= kMaxConnections && !close_oldest_unused()) {
      ::close(socket);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    connection->since = now;
    connection->deadline = now + kIdleTimeout;
    connections_.push_back(std::move(connection));
  }
}

//! Makes room for a new connection: closes one already answered and closing,
//! else the connection idle for longest, else the oldest head still arriving,
//! else the oldest request with a body still waiting for a worker (so that
//! posts that never end cannot keep the page from being asked for).
bool ConnectionLoop::close_oldest_unused() {
  using Phase = Connection::Phase;
  constexpr int kInUse = 4;
  const auto order = [](const Connection& connection) {
    switch (connection.phase) {
      case Phase::closing:
        return 0;
      case Phase::idle:
        return 1;
      case Phase::reading_head:
        return 2;
      case Phase::queued:
        return connection.head.carries_body() ? 3 : kInUse;
      default:
        return kInUse;
    }
  };
  Connection* oldest = nullptr;
  for (const auto& connection : connections_) {
    const int rank = order(*connection);
    if (rank == kInUse) continue;
    if (oldest == nullptr || rank < order(*oldest) ||
        (rank == order(*oldest) && connection->since < oldest->since)) {
      oldest = connection.get();
    }
  }
  if (oldest == nullptr) return false;
  if (oldest->phase == Phase::queued) std::erase(ready_with_body_, oldest);
  close_now(*oldest);
  return true;
}

void ConnectionLoop::read_some(Connection& connection, Clock::time_point now) {
  using Phase = Connection::Phase;
  if (connection.phase == Phase::closing) {
    char dropped[kReadPiece];
    const ssize_t count = ::recv(connection.socket, dropped, sizeof dropped, MSG_DONTWAIT);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      close_now(connection);
    }
    return;
  }
  // Never more than one byte past the largest head: enough to know it is too large.
  const std::size_t room = kMaxHeadBytes + 1 - std::min(connection.received.size(), kMaxHeadBytes);
  const std::size_t before = connection.received.size();
  connection.received.resize(before + std::min(room, kReadPiece));
  const ssize_t count = ::recv(connection.socket, connection.received.data() + before,
                               connection.received.size() - before, MSG_DONTWAIT);
  connection.received.resize(before + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    close_now(connection);  // the client has gone
    return;
  }
  if (count < 0) return;
  if (connection.phase == Phase::idle) {
    connection.phase = Phase::reading_head;
    connection.since = now;
    connection.deadline = now + kHeadDeadline;
  }
  look_at_head(connection, now);
}

void ConnectionLoop::look_at_head(Connection& connection, Clock::time_point now) {
  switch (connection.head.scan(connection.received)) {
    case RequestHead::State::complete:
      connection.phase = Connection::Phase::queued;
      (connection.head.carries_body() ? ready_with_body_ : ready_without_body_)
          .push_back(&connection);
      break;
    case RequestHead::State::too_large:
      refuse(connection, answers_.head_too_large, now);
      break;
    case RequestHead::State::incomplete:
      break;
  }
}

void ConnectionLoop::refuse(Connection& connection, const std::string& answer,
                            Clock::time_point now) {
  // The answer is small and nothing else is being sent: it fits the socket's
  // buffer, or the client is past helping.
  [[maybe_unused]] const ssize_t sent =
      ::send(connection.socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  close_after_answer(connection, now);
}

void ConnectionLoop::close_after_answer(Connection& connection, Clock::time_point now) {
  ::shutdown(connection.socket, SHUT_WR);
  connection.phase = Connection::Phase::closing;
  connection.since = now;
  connection.deadline = now + kClosingLinger;
  connection.received.clear();
  connection.received.shrink_to_fit();
}

void ConnectionLoop::close_now(Connection& connection) {
  if (connection.socket >= 0) ::close(connection.socket);
  connection.socket = -1;
  connection.phase = Connection::Phase::closed;
  connection.received.clear();
  connection.received.shrink_to_fit();
}

void ConnectionLoop::expire(Clock::time_point now) {
  using Phase = Connection::Phase;
  for (const auto& connection : connections_) {
    if (connection->deadline > now) continue;
    if (connection->phase == Phase::idle || connection->phase == Phase::closing) {
      close_now(*connection);
    } else if (connection->phase == Phase::reading_head) {
      refuse(*connection, answers_.head_too_slow, now);
    }
  }
}

void ConnectionLoop::take_finished(Clock::time_point now) {
  std::vector<Connection*> finished;
  {
    std::lock_guard lock(finished_mutex_);
    finished.swap(finished_);
  }
  for (Connection* connection : finished) {
    --busy_;
    if (connection->counted_with_body) --busy_with_body_;
    connection->counted_with_body = false;
    if (stop_requested_ || connection->broken) {
      close_now(*connection);
    } else if (!connection->keep_open) {
      close_after_answer(*connection, now);
    } else {
      // Bytes already received belong to the next request (pipelined).
      const bool next_begun = !connection->received.empty();
      connection->head = RequestHead{};
      connection->phase = next_begun ? Connection::Phase::reading_head : Connection::Phase::idle;
      connection->since = now;
      connection->deadline = now + (next_begun ? kHeadDeadline : kIdleTimeout);
      if (next_begun) look_at_head(*connection, now);
    }
  }
}

void ConnectionLoop::dispatch(httplib::TaskQueue& workers, std::size_t worker_count) {
  const std::size_t body_workers =
      worker_count > kWorkersKeptForPages ? worker_count - kWorkersKeptForPages : 1;
  while (busy_ < worker_count) {
    Connection* connection = nullptr;
    if (!ready_without_body_.empty()) {
      connection = ready_without_body_.front();
      ready_without_body_.pop_front();
    } else if (!ready_with_body_.empty() && busy_with_body_ < body_workers) {
      connection = ready_with_body_.front();
      ready_with_body_.pop_front();
      connection->counted_with_body = true;
      ++busy_with_body_;
    } else {
      return;
    }
    ++busy_;
    connection->phase = Connection::Phase::serving;
    workers.enqueue([this, connection] { serve_turn(*connection); });
  }
}

void ConnectionLoop::serve_turn(Connection& connection) {
  ConnectionStream stream(connection.socket, connection.received);
  const bool last = connection.requests + 1 >= kMaxRequestsPerConnection;
  bool close_after = false;
  bool answered = false;
  try {
    answered = serve_(stream, last, close_after);
  } catch (...) {
    // The request's own failures are answered inside; anything else (memory
    // exhausted within the HTTP reader) ends this connection, not the worker.
  }
  ++connection.requests;
  const bool body_read_whole =
      connection.head.body_known() &&
      stream.consumed() == connection.head.size() + connection.head.body_length();
  connection.keep_open =
      answered && !close_after && !last && body_read_whole && !stream.read_failed();
  // Not answered, or not read: nothing is left to wait for on this connection.
  connection.broken = !answered || stream.write_failed();
  stream.drop_consumed();
  {
    std::lock_guard lock(finished_mutex_);
    finished_.push_back(&connection);
  }
  wake();
}

}  // namespace brae::shell
