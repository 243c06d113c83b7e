/*
 * Pins down the text side of request handling with tables of inputs and exact expected results:
 * splitting the request line, cleaning the target, choosing a content type and writing the
 * response head. Nothing here opens a socket or needs files on disk. Most loops print the failing
 * input, so a new case only needs a new row.
 */
#include "preview/http_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "preview/test_support.h"

namespace orivex::preview {
namespace {

namespace fs = std::filesystem;

TEST(ParseRequestLine, SplitsMethodAndTargetAtWhiteSpace) {
  struct Case {
    std::string line;
    Method method;
    std::string target;
  };
  // "GET\r\n" and the empty line show the defaults at work: with no second word the target stays
  // "/", and with no first word the method stays NotAllowed.
  const Case cases[] = {
      {"GET /index.html HTTP/1.1\r\n", Method::Get, "/index.html"},
      {"HEAD /a.png HTTP/1.1\n", Method::Head, "/a.png"},
      {"GET\t  /x  HTTP/1.1", Method::Get, "/x"},
      {"GET\r\n", Method::Get, "/"},
      {"get / HTTP/1.1\r\n", Method::NotAllowed, "/"},
      {"POST / HTTP/1.1\r\n", Method::NotAllowed, "/"},
      {"OPTIONS * HTTP/1.1\r\n", Method::NotAllowed, "*"},
      {"GET\xC2\xA0/nbsp HTTP/1.1\r\n", Method::Get, "/nbsp"},  // NO-BREAK SPACE is white space too
      {"", Method::NotAllowed, "/"},
  };
  for (const Case& c : cases) {
    const std::optional<RequestLine> parsed = parseRequestLine(c.line);
    // Must be the fatal form, because the next lines dereference the optional.
    ASSERT_TRUE(parsed) << c.line;
    EXPECT_EQ(parsed->method, c.method) << c.line;
    EXPECT_EQ(parsed->target, c.target) << c.line;
  }
}

// Raw bad bytes make the whole line unreadable, so the server closes without an answer. The same
// bytes written as percent escapes pass this stage and are refused by targetToRelativePath, which
// leads to a 404.
TEST(ParseRequestLine, RefusesLinesThatAreNotUtf8) {
  EXPECT_FALSE(parseRequestLine("GET /\xFF HTTP/1.1\r\n"));
  EXPECT_FALSE(parseRequestLine("GET /\xC0\xAF HTTP/1.1\r\n"));  // over-long "/"
  EXPECT_FALSE(parseRequestLine("GET /\xED\xA0\x80 HTTP/1.1\r\n"));  // surrogate
}

TEST(TargetToRelativePath, AcceptsOrdinaryNames) {
  // The escaped separators show that decoding comes before splitting: "%5c" turns into a
  // backslash, which then divides "assets" from "x.png". "ab..c" is accepted because only a
  // component that is exactly ".." is refused.
  const std::pair<std::string, std::string> cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"///", "index.html"},
      {"/index.html?x=1#top", "index.html"},
      {"/#frag", "index.html"},
      {"/assets/a%20b.jpg", "assets/a b.jpg"},
      {"/a+b.txt", "a+b.txt"},
      {"/assets//x.png", "assets/x.png"},
      {"/assets/./x.png", "assets/x.png"},
      {"/assets%2Fx.png", "assets/x.png"},
      {"/assets\\x.png", "assets/x.png"},
      {"/.well-known/x", ".well-known/x"},
      {"/caf%C3%A9.png", "caf\xC3\xA9.png"},
      {"/caf%c3%a9.png", "caf\xC3\xA9.png"},
      {"/assets%2fx.png", "assets/x.png"},
      {"/assets%5cx.png", "assets/x.png"},
      {"/%41%6a%6A", "Ajj"},
      {"/%41%6a", "Aj"},
      {"/ab..c", "ab..c"},
  };
  for (const auto& [target, expected] : cases) {
    const std::optional<fs::path> relative = targetToRelativePath(target);
    ASSERT_TRUE(relative) << target;
    // generic_string writes "/" on every platform, so one expected text also fits Windows.
    EXPECT_EQ(relative->generic_string(), expected) << target;
  }
}

TEST(TargetToRelativePath, RefusesEscapesAndBadEncodings) {
  // The rows reach different checks. "/a%2F..%2F..%2Fx" decodes to "a/../../x" and stops at its
  // first "..", "/%C0%AF" fails UTF-8 validation before any splitting, and "/%4" fails in the
  // decoder.
  const std::string cases[] = {
      "/../secret.txt",  "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%5Csecret.txt", "/a/../../x",
      "/a/..",           "/..",                "/C:/Windows/win.ini",   "/c:x",             "/%5C%5Cserver/share",
      "/\\etc\\passwd",  "/./index.html",      "/.",                    "/%zz",             "/%4",
      "/%",              "/%ff.txt",           "/%C0%AF",               "/index.html%00.png", "/a%2F..%2F..%2Fx",
  };
  for (const std::string& target : cases) {
    EXPECT_FALSE(targetToRelativePath(target)) << target;
  }
}

TEST(MimeTypeFor, FollowsTheTable) {
  // "PHOTO.JPG" covers the lower-casing, "page.htm" shows that an extension has to match whole,
  // and "a.\xFF" takes the default because its extension is not UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"a.js", "text/javascript; charset=utf-8"},
      {"a.mjs", "text/javascript; charset=utf-8"},
      {"a.css", "text/css; charset=utf-8"},
      {"a.json", "application/json; charset=utf-8"},
      {"PHOTO.JPG", "image/jpeg"},
      {"a.jpeg", "image/jpeg"},
      {"a.png", "image/png"},
      {"a.webp", "image/webp"},
      {"a.gif", "image/gif"},
      {"a.svg", "image/svg+xml"},
      {"a.mp4", "video/mp4"},
      {"a.webm", "video/webm"},
      {"a.mp3", "audio/mpeg"},
      {"a.wav", "audio/wav"},
      {"a.m4a", "audio/mp4"},
      {"a.ogg", "audio/ogg"},
      {"a.pdf", "application/pdf"},
      {"a.glb", "model/gltf-binary"},
      {"a.gltf", "model/gltf+json"},
      {"page.htm", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"a.\xFF", "application/octet-stream"},
      {".html", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(mimeTypeFor(name), type) << name;
}

TEST(ResponseHead, IsExact) {
  EXPECT_EQ(responseHead(200, "image/png", 1234),
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1234\r\nCache-Control: no-store\r\n"
            "Connection: close\r\n\r\n");
  // The lengths are those of the body texts, 9 bytes for "Not found" and 18 for "Method not
  // allowed", so they must change along with those constants.
  EXPECT_EQ(responseHead(404, kPlainText, 9) + std::string(kNotFoundBody), testing::kNotFound);
  EXPECT_EQ(responseHead(405, kPlainText, 18) + std::string(kMethodNotAllowedBody), testing::kMethodNotAllowed);
}

}  // namespace
}  // namespace orivex::preview
