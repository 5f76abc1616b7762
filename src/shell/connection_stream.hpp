// One client connection as the server's HTTP reader sees it while a worker
// answers one request: the bytes the connection loop has already received (the
// request's head, and whatever followed it) come first, then the socket. A body
// that stops arriving, or an answer the client stops reading, fails the stream
// after a stall deadline instead of holding the worker. The stream remembers how
// much of the request was read, so that the loop can tell a body read to its end
// from one left unread (after a refusal), and keeps what lies beyond the request
// (a second, pipelined request) for the next turn.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace brae::shell {

//! A body that sends nothing for this long is abandoned.
inline constexpr std::chrono::seconds kBodyStallTimeout{15};
//! An answer the client reads nothing of for this long is abandoned.
inline constexpr std::chrono::seconds kSendStallTimeout{30};

class ConnectionStream final : public httplib::Stream {
 public:
  //! `received` must outlive the stream; the stream reads it from the front.
  ConnectionStream(int socket, std::string& received) : socket_(socket), received_(received) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

  //! Bytes read so far, from the received bytes and from the socket.
  std::uint64_t consumed() const { return offset_ + from_socket_; }
  //! True once a read failed, stalled or met the end of the connection: the
  //! answer may still be sent, but no further request read.
  bool read_failed() const { return read_failed_; }
  //! True once a write failed or stalled: the client is not reading.
  bool write_failed() const { return write_failed_; }
  //! Drops from the received bytes what has been read; the rest stays for the
  //! next request.
  void drop_consumed();

 private:
  int socket_;
  std::string& received_;
  std::size_t offset_ = 0;
  std::uint64_t from_socket_ = 0;
  bool read_failed_ = false;
  bool write_failed_ = false;
};

//! Waits until `socket` is ready for `events` (poll flags); false on timeout or
//! error.
bool wait_for_socket(int socket, short events, std::chrono::milliseconds timeout);

}  // namespace brae::shell
