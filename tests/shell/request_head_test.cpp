// Where a request's head ends, when it is too large, and what it declares of
// its body: the connection loop closes a connection whose body length it cannot
// be sure of, so every doubtful declaration must come out unknown.
#include <gtest/gtest.h>

#include <string>

#include "shell/request_head.hpp"

namespace brae::shell {
namespace {

using State = RequestHead::State;

// Feeds request bytes to RequestHead::scan() and checks the state it returns, then the head's size
// and what it says of the body. The first test runs a table of whole inputs, with a new
// RequestHead for each row. The second gives one RequestHead a growing prefix of a request, then
// tries heads at kMaxHeadBytes and one byte above it.
TEST(RequestHead, FindsTheEndAndReadsTheBodyDeclaration) {
  static const struct {
    const char* name;
    std::string bytes;
    State state;
    std::size_t size;  //!< of the head, when complete
    bool body_known;
    // Compared when body_known is true; in the other rows this number is not checked.
    std::uint64_t body_length;
  } cases[] = {
      {"no head yet", "GET / HTTP/1.1\r\nHost: a\r\n", State::incomplete, 0, true, 0},
      {"get", "GET / HTTP/1.1\r\nHost: a\r\n\r\n", State::complete, 27, true, 0},
      {"a pipelined request after it", "GET / HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n",
       State::complete, 18, true, 0},
      {"bare LF lines are no end", "GET / HTTP/1.1\nHost: a\n\nX: b\r\n\r\n", State::complete, 32,
       true, 0},
      {"post with a length", "POST / HTTP/1.1\r\ncontent-length:  12 \r\n\r\nbody", State::complete,
       41, true, 12},
      {"post without a length", "POST / HTTP/1.1\r\n\r\n", State::complete, 19, false, 0},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\n",
       State::complete, 57, false, 1},
      {"length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", State::complete,
       39, false, 1},
      {"chunked", "POST / HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n",
       State::complete, 66, false, 4},
      {"a length the reader does not see", "GET / HTTP/1.1\r\nContent-Length : 9\r\n\r\n",
       State::complete, 38, true, 0},
      {"too many lines",
       "GET / HTTP/1.1\r\n" +
           [] {
             std::string lines;
             // With the request line this makes kMaxHeadLines + 1 lines and no empty line after
             // them, so the refusal has to come before any end is found.
             for (std::size_t i = 0; i < kMaxHeadLines; ++i)
               lines += "X: y\r\n";
             return lines;
           }(),
       State::too_large, 0, true, 0},
      {"too many bytes", "GET / HTTP/1.1\r\nX: " + std::string(kMaxHeadBytes, 'x'),
       State::too_large, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestHead head;
    const State state = head.scan(c.bytes);
    ASSERT_EQ(state, c.state);
    if (state != State::complete) continue;
    EXPECT_EQ(head.size(), c.size);
    EXPECT_EQ(head.body_known(), c.body_known);
    if (c.body_known) {
      EXPECT_EQ(head.body_length(), c.body_length);
    }
  }
}

TEST(RequestHead, GivenByteByByteEndsWhereItEndsWhole) {
  const std::string request =
      "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabcGET / HTTP/1.1\r\n\r\n";
  RequestHead head;
  std::size_t given = 0;
  // Each call passes the whole prefix so far, not the new byte alone. The loop stops at the first
  // state other than incomplete, or when the request runs out.
  while (given < request.size() &&
         head.scan(std::string_view(request).substr(0, ++given)) == State::incomplete) {
  }
  EXPECT_EQ(head.size(), request.find("abc"));
  EXPECT_EQ(head.body_length(), 3u);

  // The largest head accepted, exactly, and one byte more.
  std::string largest = "GET / HTTP/1.1\r\nX: ";
  // The 4 leaves room for the closing CR LF CR LF: 19 bytes of prefix + (kMaxHeadBytes - 23) + 4 =
  // kMaxHeadBytes.
  largest += std::string(kMaxHeadBytes - largest.size() - 4, 'x') + "\r\n\r\n";
  ASSERT_EQ(largest.size(), kMaxHeadBytes);
  EXPECT_EQ(RequestHead().scan(largest), State::complete);
  // Offset 20 lies inside the run of x, so the header value grows and the closing empty line stays
  // whole.
  largest.insert(20, "x");
  EXPECT_EQ(RequestHead().scan(largest), State::too_large);
}

}  // namespace
}  // namespace brae::shell
