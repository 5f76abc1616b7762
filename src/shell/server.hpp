// The local HTTP server: the page at "/", static files under /static/, and the
// guards that run before any handler: the Host header must name our address
// and port and a present Origin must be ours (DNS rebinding, cross-site posts);
// a body larger than the limit is refused with 413 from its Content-Length,
// before it is read; chunked or content-encoded bodies are refused (their size
// is not known before reading, and a compressed body can inflate without
// bound); a POST must declare its length (411); a path holding a control byte
// is not found (404). A POST is parsed by our own streaming multipart parser,
// and its anti-forgery token checked, before the page handler runs.
// Connections are held by our own loop (ConnectionLoop): the HTTP reader and
// the routes are cpp-httplib's, run on a worker for one whole request at a time.
#pragma once

#include <memory>
#include <string>

#include "shell/application.hpp"

namespace brae::shell {

class ConnectionLoop;
class HttpServer;

//! Requests answered at once: at least this many workers.
inline constexpr std::size_t kMinWorkerThreads = 8;
//! Connections waiting to be accepted that the system keeps for us.
inline constexpr int kListenBacklog = 128;

class Server {
 public:
  //! `app` must outlive the server.
  explicit Server(Application& app);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  //! Binds the listening socket; port 0 takes any free port. Returns the port
  //! bound; an Error with the reason when it cannot be bound.
  int bind(const std::string& host, int port);
  //! Serves until stop(); false when the server could not run.
  bool listen();
  //! Ends listen(); also when called before listen() has begun.
  void stop();
  bool is_running() const;
  int port() const { return port_; }

 private:
  void install_handlers();

  Application& app_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<ConnectionLoop> connections_;
  std::size_t worker_count_ = kMinWorkerThreads;
  int port_ = 0;
};

}  // namespace brae::shell
