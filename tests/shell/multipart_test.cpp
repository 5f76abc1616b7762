// The streaming multipart parser: the same result however the body is cut into
// pieces, malformed bodies refused, and its bounds.
#include "shell/multipart.hpp"

#include <gtest/gtest.h>

namespace brae::shell {
namespace {

// Feeds hand-written bodies to MultipartParser in one or more pieces, then checks finish and, for
// good input, the form that take hands over. One body packed with awkward cases is cut at each
// position and must give the same fields and files. Tables of broken and oversized bodies must be
// refused, and multipart_boundary is checked on the header value that supplies the parser's
// boundary.
constexpr std::size_t kNoLimit = 1 << 30;

// Packs the hard cases together: text before and after the parts, spaces after a boundary, a
// header name in lower case, a backslash and %22 in a file name, data holding line breaks and a
// near miss of the boundary, a file field left empty, and a repeated name.
const std::string kBody =
    "preámbulo que se ignora\r\n"
    "--frontera\r\n"
    "Content-Disposition: form-data; name=\"csrf_token\"\r\n"
    "\r\n"
    "123.abc\r\n"
    "--frontera  \r\n"
    "content-disposition: form-data; name=\"bra0_file\"; filename=\"C:\\datos\\BRA0 "
    "%22x%22.xlsx\"\r\n"
    "Content-Type: application/octet-stream\r\n"
    "\r\n"
    "PK\x03\x04\r\n--fronter\r\n\r\n-- datos\r\n"
    "--frontera\r\n"
    "Content-Disposition: form-data; name=\"vacio\"; filename=\"\"\r\n"
    "\r\n"
    "\r\n"
    "--frontera\r\n"
    "Content-Disposition: form-data; name=\"csrf_token\"\r\n"
    "\r\n"
    "segundo valor\r\n"
    "--frontera--\r\n"
    "epílogo que se ignora";

void expect_parsed(const FormData& form) {
  // The body has two csrf_token parts; the first one wins.
  EXPECT_EQ(form.field("csrf_token"), "123.abc");
  const UploadedFile* file = form.file("bra0_file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->filename, "C:\\datos\\BRA0 %22x%22.xlsx");
  EXPECT_EQ(file->content_type, "application/octet-stream");
  // The line break just before a boundary belongs to the boundary, so the data ends at "datos",
  // while the earlier breaks and "--fronter" are kept.
  EXPECT_EQ(file->data, "PK\x03\x04\r\n--fronter\r\n\r\n-- datos");
  // An empty filename still makes a file entry, so a field left empty differs from one that was
  // not sent.
  ASSERT_NE(form.file("vacio"), nullptr);
  EXPECT_EQ(form.file("vacio")->filename, "");
  EXPECT_EQ(form.file("vacio")->data, "");
  EXPECT_EQ(form.file("csrf_token"), nullptr);
}

// A declared length, right or wrong, only sets the room a file part is given.
TEST(MultipartParser, ReadsTheSameFormWhereverTheBodyIsCutWhateverItsDeclaredLength) {
  for (const std::size_t declared :
       {std::size_t{0}, kBody.size(), std::size_t{1}, std::size_t{100}, 10 * kBody.size()}) {
    SCOPED_TRACE(declared);
    const MultipartLimits limits{.max_body_bytes = kNoLimit, .declared_body_bytes = declared};
    for (std::size_t cut = 0; cut <= kBody.size(); ++cut) {
      SCOPED_TRACE(cut);
      MultipartParser parser("frontera", limits);
      ASSERT_TRUE(parser.feed(std::string_view(kBody).substr(0, cut)));
      ASSERT_TRUE(parser.feed(std::string_view(kBody).substr(cut)));
      ASSERT_TRUE(parser.finish());
      expect_parsed(parser.take());
    }
    MultipartParser byte_by_byte("frontera", limits);
    for (char c : kBody)
      ASSERT_TRUE(byte_by_byte.feed(std::string_view(&c, 1)));
    ASSERT_TRUE(byte_by_byte.finish());
    expect_parsed(byte_by_byte.take());
  }
}

TEST(MultipartParser, RefusesMalformedBodies) {
  static const struct {
    const char* name;
    const char* body;
  } cases[] = {
      {"no closing boundary", "--frontera\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx"},
      {"no boundary at all", "solo texto"},
      {"no Content-Disposition", "--frontera\r\nContent-Type: text/plain\r\n\r\nx\r\n--frontera--"},
      {"header without colon", "--frontera\r\nContent-Disposition\r\n\r\nx\r\n--frontera--"},
      {"not form-data",
       "--frontera\r\nContent-Disposition: inline; name=\"a\"\r\n\r\nx\r\n--frontera--"},
      {"text after the boundary", "--fronteraX\r\n\r\n--frontera--"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultipartParser parser("frontera", {kNoLimit});
    // The result is ignored because a body may be refused here or only at the end; finish must be
    // false either way.
    parser.feed(c.body);
    EXPECT_FALSE(parser.finish());
  }
}

TEST(MultipartParser, KeepsToItsBounds) {
  // This part takes 67 bytes, so two of them make 134 and exceed the first case's limit of 100.
  const std::string part =
      "--frontera\r\nContent-Disposition: form-data; name=\"campo\"\r\n\r\nvalor\r\n";
  static const struct {
    const char* name;
    // Filled by position: whole body, number of parts, headers of one part, text field. Each case
    // goes past the last limit it gives, such as five characters against 4.
    MultipartLimits limits;
    std::string body;
  } cases[] = {
      {"body", {100}, part + part + "--frontera--\r\n"},
      {"parts", {kNoLimit, 2}, part + part + part + "--frontera--\r\n"},
      {"part headers",
       {kNoLimit, 32, 64},
       "--frontera\r\nContent-Disposition: form-data; name=\"" + std::string(100, 'n') +
           "\"\r\n\r\nx\r\n--frontera--"},
      {"text field",
       {kNoLimit, 32, 8192, 4},
       "--frontera\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n12345\r\n--frontera--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultipartParser parser("frontera", c.limits);
    // The limit must stop the parser while it is being fed, before the body is complete; finish
    // then has to stay false.
    EXPECT_FALSE(parser.feed(c.body));
    EXPECT_FALSE(parser.finish());
    EXPECT_FALSE(parser.error().empty());
  }
  // Two parts under a limit of two are accepted, so the limit itself is allowed.
  MultipartParser within("frontera", {1000, 2});
  EXPECT_TRUE(within.feed(part + part + "--frontera--\r\n"));
  EXPECT_TRUE(within.finish());
}

TEST(MultipartBoundary, ComesFromTheFormDataMediaType) {
  static const struct {
    const char* content_type;
    const char* boundary;  //!< nullptr: none
  } cases[] = {
      {"multipart/form-data; boundary=----WebKitFormBoundaryX", "----WebKitFormBoundaryX"},
      {"Multipart/Form-Data; charset=utf-8; boundary=\"a b\"", "a b"},
      {"multipart/form-data", nullptr},
      {"multipart/form-data; boundary=", nullptr},
      {"application/x-www-form-urlencoded", nullptr},
      {"multipart/mixed; boundary=x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type);
    const auto boundary = multipart_boundary(c.content_type);
    if (c.boundary == nullptr) {
      EXPECT_FALSE(boundary);
    } else {
      EXPECT_EQ(boundary, c.boundary);
    }
  }
  // 71 characters is one more than the 70 a MIME boundary may have.
  EXPECT_FALSE(multipart_boundary("multipart/form-data; boundary=" + std::string(71, 'b')));
}

}  // namespace
}  // namespace brae::shell
