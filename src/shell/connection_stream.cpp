// Reads and writes of a connection on a worker. The socket is non-blocking (the
// connection loop polls it too); each read or write that would block waits for
// the socket with poll, up to its stall deadline.
#include "shell/connection_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brae::shell {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Only IPv4 and IPv6 are told apart. For another family `ip` becomes empty and `port` keeps the
// value the caller gave it. The buffer is sized for the longest IPv6 text, so an IPv4 address fits
// too.
void address_text(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

}  // namespace

// A positive result from poll can also mean an error or a hang-up on the socket. That still counts
// as ready, because the recv or send that follows is the call that reports it. A signal (EINTR) is
// no reason to give up, so the wait is taken up again.
bool wait_for_socket(int socket, short events, milliseconds timeout) {
  pollfd entry{socket, events, 0};
  while (true) {
    const int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Bytes left in `received_` answer at once. Without them this call can hold the worker for up to
// kBodyStallTimeout.
bool ConnectionStream::is_readable() const {
  return offset_ < received_.size() ||
         wait_for_socket(socket_, POLLIN, duration_cast<milliseconds>(kBodyStallTimeout));
}

bool ConnectionStream::is_writable() const {
  return wait_for_socket(socket_, POLLOUT, duration_cast<milliseconds>(kSendStallTimeout));
}

// A call never mixes the two sources. With 500 received bytes, `offset_` at 480 and room for 4096,
// it returns the last 20, and the next call goes to the socket. Received bytes are also handed out
// before `read_failed_` is looked at.
ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (offset_ < received_.size()) {
    const std::size_t count = std::min(size, received_.size() - offset_);
    std::memcpy(ptr, received_.data() + offset_, count);
    offset_ += count;
    return static_cast<ssize_t>(count);
  }
  if (read_failed_) return -1;
  while (true) {
    const ssize_t count = ::recv(socket_, ptr, size, MSG_DONTWAIT);
    if (count > 0) {
      // Socket bytes go straight to the caller and never enter `received_`, so they need a count
      // of their own for consumed().
      from_socket_ += static_cast<std::uint64_t>(count);
      return count;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        wait_for_socket(socket_, POLLIN, duration_cast<milliseconds>(kBodyStallTimeout))) {
      continue;
    }
    read_failed_ = true;  // the end of the connection, an error, or a stalled body
    return count == 0 ? 0 : -1;
  }
}

// Either the whole buffer is sent or the result is -1, by which time part of it may already have
// gone out. If send takes 6000 of 10000 bytes, the loop goes on with the 4000 from `ptr + 6000`.
// The stall deadline applies to each wait, not to the whole answer, so a slow client that keeps
// reading is not cut off.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (write_failed_) return -1;
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would by default end the process.
    const ssize_t count = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      sent += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        wait_for_socket(socket_, POLLOUT, duration_cast<milliseconds>(kSendStallTimeout))) {
      continue;
    }
    write_failed_ = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

// When the socket has no peer address to give, `ip` and `port` stay as the caller set them.
void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_text(address, ip, port);
  }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    address_text(address, ip, port);
  }
}

// Resetting `offset_` also lowers consumed() by that amount, so a caller that needs the count must
// read it first.
void ConnectionStream::drop_consumed() {
  received_.erase(0, offset_);
  offset_ = 0;
}

}  // namespace brae::shell
