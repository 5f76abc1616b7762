// The local HTTP server: the page at "/", static files under /static/, and the
// guards that run before any handler: the Host header must name our address
// and port and a present Origin must be ours (DNS rebinding, cross-site posts);
// a body larger than the limit is refused with 413 from its Content-Length,
// before it is read; chunked or content-encoded bodies are refused (their size
// is not known before reading, and a compressed body can inflate without
// bound). A POST is parsed by our own streaming multipart parser, and its
// anti-forgery token checked, before the page handler runs.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "shell/application.hpp"

namespace httplib {
class Server;
}

namespace brae::shell {

//! Browsers keep several keep-alive connections open: at least this many
//! workers, so one page's connections cannot starve another request.
inline constexpr std::size_t kMinWorkerThreads = 8;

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
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> listen_started_{false};
  std::atomic<bool> listen_finished_{false};
};

}  // namespace brae::shell
