// What the server refuses before the page handler runs: posts whose
// anti-forgery token is missing, wrong, expired or made under another key
// (400); bodies over the limit (413, answered from the Content-Length alone),
// chunked or compressed bodies, or bodies of no stated length; foreign Host and
// Origin headers; heads over their bounds (431); paths holding a control byte
// (404); malformed multipart bodies, after which the server goes on serving. A
// refused body is never read as further requests; pipelined requests are all
// answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "shell/config.hpp"
#include "shell/request_head.hpp"
#include "shell/session.hpp"
#include "shell_test_support.hpp"

namespace brae::shell::testing {
namespace {

//! Sends raw bytes on a new connection and returns what comes back before the
//! server closes or goes quiet for `quiet_ms`; `closed` tells which it was.
std::string raw_exchange(int port, const std::string& request, int quiet_ms = 1500,
                         bool* closed = nullptr) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(sock);
    return {};
  }
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  timeval timeout{quiet_ms / 1000, (quiet_ms % 1000) * 1000};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  std::string answer;
  char buffer[16384];
  ssize_t n = 0;
  while ((n = recv(sock, buffer, sizeof(buffer), 0)) > 0) {
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  const bool went_quiet = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  if (closed != nullptr) *closed = !went_quiet;
  close(sock);
  return answer;
}

std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

class RequestGuards : public ::testing::Test {
 protected:
  RunningServer server;
  BrowserClient browser{server.port};

  std::string host() const { return "127.0.0.1:" + std::to_string(server.port); }

  //! A module-2 post before any setup: handled, it answers 302 with a warning.
  std::string module_post_with_token(const std::string& token) {
    return multipart_body({{"csrf_token", std::nullopt, token},
                           {"brae_rev_file", "OR_inventario.xlsx", "x"},
                           {"submit", std::nullopt, "Generar resumen"}});
  }
};

TEST_F(RequestGuards, PostsWithoutAGoodTokenGet400BeforeTheHandler) {
  const std::string good = browser.fresh_token();
  ASSERT_FALSE(good.empty());
  const SessionKeys keys = SessionKeys::derive(kTestSecretKey);
  const Session session = read_session(browser.cookie(), keys);
  ASSERT_FALSE(session.csrf_secret.empty());
  const auto now = Clock::now();

  // The same browser, with a page and token served by a process under another key.
  const SessionKeys other_keys = SessionKeys::derive("clave de otro proceso");
  Session other_session;
  other_session.ensure_secret();
  const std::string other_cookie = session_set_cookie(other_session, other_keys);

  static const struct {
    const char* name;
    int expected;
  } cases[] = {{"missing", 400},   {"wrong", 400},          {"expired", 400},
               {"other key", 400}, {"almost expired", 302}, {"good", 302}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    std::string token = good;
    BrowserClient client(server.port);
    client.set_cookie(browser.cookie());
    if (name == "missing") token.clear();
    if (name == "wrong")
      token = good.substr(0, good.find('.') + 1) + "AAAA" + good.substr(good.find('.') + 5);
    if (name == "expired")
      token = issue_token(session, keys, now - kTokenLifetime - std::chrono::seconds(1));
    if (name == "almost expired")
      token = issue_token(session, keys, now - kTokenLifetime + std::chrono::seconds(30));
    if (name == "other key") {
      client.set_cookie(other_cookie.substr(0, other_cookie.find(';')));
      token = issue_token(other_session, other_keys, now);
    }
    auto result = client.post(module_post_with_token(token));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.expected);
    if (c.expected == 400) {
      EXPECT_NE(result->body.find("La página ha caducado"), std::string::npos);
      EXPECT_NE(result->body.find("href=\"/\""), std::string::npos);
    }
  }
  // A post from a page of an earlier process (another key) fails; reloading the
  // page gives a token that works.
  BrowserClient after_restart(server.port);
  after_restart.set_cookie(other_cookie.substr(0, other_cookie.find(';')));
  EXPECT_EQ(
      after_restart.post(module_post_with_token(issue_token(other_session, other_keys)))->status,
      400);
  EXPECT_EQ(after_restart.post(module_post_with_token(after_restart.fresh_token()))->status, 302);
}

TEST_F(RequestGuards, BodyOfExactlyTheLimitIsAcceptedAndOneByteMoreIsRefused) {
  const std::string token = browser.fresh_token();
  std::string body = module_post_with_token(token);
  ASSERT_LT(body.size(), kMaxContentLength);
  // Pad the file's content so the whole body is exactly the limit.
  const std::string marker = "\r\n\r\nx\r\n";
  const std::size_t at = body.find(marker);
  ASSERT_NE(at, std::string::npos);
  body.insert(at + 4, std::string(kMaxContentLength - body.size(), 'x'));
  ASSERT_EQ(body.size(), kMaxContentLength);
  auto accepted = browser.post(body);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 302);
  body.clear();
  body.shrink_to_fit();

  // One byte more: refused from the headers alone, before any of the body is sent.
  const std::string answer = raw_exchange(
      server.port, "POST / HTTP/1.1\r\nHost: " + host() + "\r\nCookie: " + browser.cookie() +
                       "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                       "\r\nContent-Length: " + std::to_string(kMaxContentLength + 1) + "\r\n\r\n");
  EXPECT_EQ(status_line(answer), "HTTP/1.1 413 Payload Too Large");
  EXPECT_EQ(answer.find("Set-Cookie"), std::string::npos) << "the page handler did not run";

  const std::string expecting = raw_exchange(
      server.port,
      "POST / HTTP/1.1\r\nHost: " + host() +
          "\r\nExpect: 100-continue\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
          "\r\nContent-Length: " + std::to_string(kMaxContentLength + 1) + "\r\n\r\n");
  EXPECT_EQ(status_line(expecting), "HTTP/1.1 413 Payload Too Large");
}

TEST_F(RequestGuards, ChunkedCompressedAndForeignRequestsAreRefused) {
  const std::string form = "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary);
  static const struct {
    const char* name;
    const char* host;  //!< nullptr: ours
    const char* extra_headers;
    const char* expected_status;
  } cases[] = {
      {"chunked", nullptr, "Transfer-Encoding: chunked\r\n", "HTTP/1.1 415 Unsupported Media Type"},
      {"gzip", nullptr, "Content-Encoding: gzip\r\nContent-Length: 4\r\n",
       "HTTP/1.1 415 Unsupported Media Type"},
      {"foreign host", "ejemplo.com", "Content-Length: 0\r\n", "HTTP/1.1 403 Forbidden"},
      {"our host on another port", "127.0.0.1:1", "Content-Length: 0\r\n",
       "HTTP/1.1 403 Forbidden"},
      {"foreign origin", nullptr, "Origin: http://ejemplo.com\r\nContent-Length: 0\r\n",
       "HTTP/1.1 403 Forbidden"},
      {"null origin", nullptr, "Origin: null\r\nContent-Length: 0\r\n", "HTTP/1.1 403 Forbidden"},
      {"two lengths", nullptr, "Content-Length: 0\r\nContent-Length: 5\r\n",
       "HTTP/1.1 400 Bad Request"},
      {"no length", nullptr, "", "HTTP/1.1 411 Length Required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string request =
        "POST / HTTP/1.1\r\nHost: " + (c.host ? std::string(c.host) : host()) + "\r\n" + form +
        "\r\n" + c.extra_headers + "\r\n";
    EXPECT_EQ(status_line(raw_exchange(server.port, request, 500)), c.expected_status);
  }
  // Our own origin, under either name, is welcome.
  for (const std::string origin : {"http://127.0.0.1:", "http://localhost:"}) {
    httplib::Client client("127.0.0.1", server.port);
    auto page = client.Get("/", {{"Origin", origin + std::to_string(server.port)}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << origin;
  }
}

TEST_F(RequestGuards, MalformedMultipartBodiesAre400AndTheServerGoesOn) {
  const std::string token = browser.fresh_token();
  const std::string b = kBoundary;
  const std::string good_start =
      "--" + b + "\r\nContent-Disposition: form-data; name=\"csrf_token\"\r\n\r\n" + token + "\r\n";
  static const struct {
    const char* name;
    const char* content_type;  //!< nullptr: ours
  } types[] = {{"no boundary", "multipart/form-data"},
               {"not multipart", "application/x-www-form-urlencoded"}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    httplib::Client client("127.0.0.1", server.port);
    auto result =
        client.Post("/", {{"Cookie", browser.cookie()}}, "csrf_token=" + token, t.content_type);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
  }
  const std::vector<std::pair<std::string, std::string>> bodies = {
      {"empty", ""},
      {"no closing boundary", good_start},
      {"other boundary", "--otro\r\n\r\nx\r\n--otro--\r\n"},
      {"part without headers", "--" + b + "\r\n\r\nx\r\n--" + b + "--\r\n"},
      {"header without colon",
       "--" + b + "\r\nContent-Disposition form-data\r\n\r\nx\r\n--" + b + "--\r\n"},
      {"not form-data",
       "--" + b + "\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--" + b + "--\r\n"},
      {"garbage after boundary", "--" + b + "basura\r\n\r\n--" + b + "--\r\n"},
      {"endless headers", "--" + b + "\r\nX: " + std::string(20000, 'h')},
      {"binary noise", std::string("\x00\xff\r\n--\r\n\r\n\x01", 10)},
  };
  for (const auto& [name, body] : bodies) {
    SCOPED_TRACE(name);
    auto result = browser.post(body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
  }
  auto page = browser.get();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

// Regression: a multipart parser that drops the first field when the first
// piece of the body read after the headers ends inside the opening boundary
// line. Padding the request headers moves that end through every position of
// the boundary line; the token, first in the form, must be read every time.
TEST_F(RequestGuards, FirstFieldSurvivesEverySplitOfTheOpeningBoundary) {
  const std::string token = browser.fresh_token();
  const std::string body = module_post_with_token(token);
  for (std::size_t padding = 3800; padding <= 4150; ++padding) {
    auto result = browser.post(body, {{"X-Relleno", std::string(padding, 'r')}});
    ASSERT_TRUE(result) << padding;
    ASSERT_EQ(result->status, 302) << "header padding " << padding;
  }
}

TEST_F(RequestGuards, HeadsOverTheirBoundsAre431AndTheConnectionCloses) {
  const std::string start = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n";
  std::string many_lines = start;
  for (std::size_t i = 0; i < kMaxHeadLines; ++i)
    many_lines += "X-Linea: " + std::to_string(i) + "\r\n";
  std::string flood = start;
  while (flood.size() < 8 * 1024 * 1024)
    flood += "X-Relleno: 0123\r\n";
  const std::vector<std::pair<std::string, std::string>> heads = {
      {"too many lines", many_lines + "\r\n"},
      {"one line past the bytes", start + "X: " + std::string(kMaxHeadBytes, 'x') + "\r\n\r\n"},
      {"8 MiB of lines without end", flood},
  };
  for (const auto& [name, request] : heads) {
    SCOPED_TRACE(name);
    bool closed = false;
    const std::string answer = raw_exchange(server.port, request, 5000, &closed);
    EXPECT_EQ(status_line(answer), "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_TRUE(closed);
  }
  auto page = browser.get();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
}

TEST_F(RequestGuards, ARefusedBodyIsNeverReadAsFurtherRequests) {
  // Each body is itself a request the server would answer, were it read as one.
  const std::string hidden = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  const std::string form = "Content-Type: multipart/form-data; boundary=" + std::string(kBoundary);
  // The last one is read whole: not a form, it is refused all the same, and the
  // request that follows it on the connection is not answered.
  const std::vector<std::array<std::string, 3>> cases = {
      {"over the limit", "Content-Length: 157286401\r\n", "HTTP/1.1 413 Payload Too Large"},
      {"chunked", "Transfer-Encoding: chunked\r\n", "HTTP/1.1 415 Unsupported Media Type"},
      {"not a form", "Content-Length: " + std::to_string(hidden.size()) + "\r\n",
       "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& [name, extra_headers, expected_status] : cases) {
    SCOPED_TRACE(name);
    bool closed = false;
    const std::string answer = raw_exchange(server.port,
                                            "POST / HTTP/1.1\r\nHost: " + host() + "\r\n" + form +
                                                "\r\n" + extra_headers + "\r\n" + hidden + hidden,
                                            5000, &closed);
    EXPECT_EQ(status_line(answer), expected_status);
    EXPECT_EQ(count_of(answer, "HTTP/1.1 "), 1u) << answer;
    EXPECT_TRUE(closed);
  }
}

TEST_F(RequestGuards, PipelinedRequestsAreAllAnsweredInOrder) {
  const std::string get = "GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  const std::string style = "GET /static/style.css HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
  const std::string last_missing =
      "GET /otra HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n\r\n";
  bool closed = false;
  const std::string answer = raw_exchange(server.port, get + style + last_missing, 5000, &closed);
  EXPECT_TRUE(closed) << "the last request asked to close";
  const std::size_t page = answer.find("HTTP/1.1 200 OK");
  const std::size_t stylesheet = answer.find("HTTP/1.1 200 OK", page + 1);
  const std::size_t missing = answer.find("HTTP/1.1 404 Not Found");
  EXPECT_NE(page, std::string::npos);
  EXPECT_NE(stylesheet, std::string::npos);
  EXPECT_NE(missing, std::string::npos);
  EXPECT_LT(page, stylesheet);
  EXPECT_LT(stylesheet, missing);
  EXPECT_NE(answer.find("Content-Type: text/css", stylesheet), std::string::npos);
}

TEST_F(RequestGuards, PathsHoldingAControlByteAreNotFound) {
  for (const char* path : {"/static/style.css%00.js", "/static/style.css%00", "/%00",
                           "/static/logo.svg%0A", "/static/app.js%1F", "/static/app.js%7F"}) {
    SCOPED_TRACE(path);
    const std::string answer =
        raw_exchange(server.port, std::string("GET ") + path + " HTTP/1.1\r\nHost: " + host() +
                                      "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_line(answer), "HTTP/1.1 404 Not Found");
  }
}

}  // namespace
}  // namespace brae::shell::testing
