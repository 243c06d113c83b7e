/*
 * Checks path resolution, decompression and address parsing, mostly on small tables packed at run
 * time. Each such test fills a Fixture, builds a ResourceTable over its entries and then queries
 * it. The table points into the fixture's vector, so entries are added or altered before the table
 * is built. One test runs over the resources embedded in the program instead, and the last needs
 * no table.
 */
#include "host/shell/resource_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace orivex::shell {
namespace {

// Builds table entries the way the build tool does: Brotli stream plus original size.
class Fixture {
 public:
  void add(const char* path, const char* mimeType, const std::string& body) {
    std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    // Holds the buffer's capacity going in and the compressed length coming out, which the resize
    // below relies on.
    std::size_t size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                          reinterpret_cast<const uint8_t*>(body.data()), &size, reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(size);
    streams_.push_back(packed);
    entries_.push_back({path, mimeType, reinterpret_cast<const unsigned char*>(streams_.back().data()),
                        streams_.back().size(), body.size()});
  }
  std::vector<EmbeddedResource>& entries() { return entries_; }

 private:
  // A deque keeps its elements in place when it grows at the end, so the data pointers stored in
  // the entries stay valid. In a vector, reallocation would move the strings, and short ones that
  // keep their bytes inside the object would change address.
  std::deque<std::string> streams_;
  std::vector<EmbeddedResource> entries_;
};

// "/both" and "/pair" each have two possible answers and so pin the order of the steps. "/docs/"
// checks that no second slash is put before "index.html", and "/" already matches at the index
// step, while "/editor/scene/42" falls through to the start page.
TEST(ResourceTable, FallbackOrderIsPathThenHtmlThenIndexThenStartPage) {
  Fixture files;
  files.add("/index.html", "text/html; charset=utf-8", "start");
  files.add("/assets/app.js", "text/javascript; charset=utf-8", "console.log(1)");
  files.add("/about.html", "text/html; charset=utf-8", "about");
  files.add("/docs/index.html", "text/html; charset=utf-8", "docs");
  files.add("/both", "application/octet-stream", "plain");
  files.add("/both.html", "text/html; charset=utf-8", "html");
  files.add("/pair.html", "text/html; charset=utf-8", "pair html");
  files.add("/pair/index.html", "text/html; charset=utf-8", "pair index");
  ResourceTable table(files.entries());

  struct Case {
    const char* request;
    const char* answeredBy;
  };
  const Case cases[] = {
      {"/assets/app.js", "/assets/app.js"},
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/both", "/both"},                // the path itself comes first
      {"/pair", "/pair.html"},           // ".html" before "/index.html"
      {"/editor/scene/42", "/index.html"},  // the editor's own routes
      {"/", "/index.html"},
      {"", "/index.html"},
      {"assets/app.js", "/assets/app.js"},
  };
  for (const Case& c : cases) {
    const EmbeddedResource* entry = table.resolve(c.request);
    ASSERT_NE(entry, nullptr) << c.request;
    // Compares text, because both sides are C strings and a plain equality check would compare
    // their addresses.
    EXPECT_STREQ(entry->path, c.answeredBy) << c.request;
  }
}

TEST(ResourceTable, ServeDecompressesAndCarriesTheContentType) {
  Fixture files;
  std::string script(100000, 'x');
  // Every seventh byte becomes a letter that varies with its position, so the body is not one long
  // run of 'x': index 7 gives 'h', and index 28 gives 'c' because 28 % 26 is 2.
  for (std::size_t i = 0; i < script.size(); i += 7) script[i] = static_cast<char>('a' + i % 26);
  files.add("/index.html", "text/html; charset=utf-8", "<!doctype html><p>start</p>");
  files.add("/assets/app.js", "text/javascript; charset=utf-8", script);
  ResourceTable table(files.entries());

  std::optional<ServedResource> served = table.serve("/assets/app.js");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->body, script);
  EXPECT_EQ(served->mimeType, "text/javascript; charset=utf-8");
  EXPECT_EQ(served->path, "/assets/app.js");

  // No entry matches this route, so the body and type must both come from the start page.
  served = table.serve("/some/route");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->body, "<!doctype html><p>start</p>");
  EXPECT_EQ(served->mimeType, "text/html; charset=utf-8");
}

TEST(ResourceTable, DamagedStreamOrWrongSizeIsNotServed) {
  Fixture files;
  files.add("/index.html", "text/html", "start page");
  files.add("/short.txt", "text/plain", "abcdef");
  // Index 1 is "/short.txt", the second file added. Its stream unpacks to 6 bytes, which do not
  // fit the 5-byte buffer that decompress now allocates.
  files.entries()[1].originalSize = 5;  // stored size disagrees with the stream
  const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  // The entry points straight at the local array, which therefore has to live as long as the table
  // is used. The push_back may reallocate the vector, so it must come before the table takes its
  // pointers.
  files.entries().push_back({"/broken.js", "text/javascript", garbage, sizeof garbage, 10});
  ResourceTable table(files.entries());

  EXPECT_FALSE(table.serve("/short.txt").has_value());
  EXPECT_FALSE(table.serve("/broken.js").has_value());
  // Damage to two entries leaves the others usable.
  EXPECT_TRUE(table.serve("/index.html").has_value());
}

TEST(ResourceTable, WithoutTheWebBuildEveryRequestGetsTheBuiltInPage) {
  ResourceTable table(std::span<const EmbeddedResource>{});
  EXPECT_EQ(table.resolve("/index.html"), nullptr);
  for (const char* request : {"/", "/index.html", "/assets/app.js"}) {
    std::optional<ServedResource> served = table.serve(request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->mimeType, "text/html; charset=utf-8");
    EXPECT_NE(served->body.find("The editor was not built"), std::string::npos);
  }
}

// Also passes when nothing is embedded: the loop then has no rounds and the start page check is
// skipped. Once there is at least one entry, "/index.html" must be among them.
TEST(ResourceTable, EveryEmbeddedFileDecompressesToItsStoredSize) {
  ResourceTable table(embeddedResources());
  for (const EmbeddedResource& entry : embeddedResources()) {
    std::optional<std::string> body = decompress(entry);
    ASSERT_TRUE(body.has_value()) << entry.path;
    EXPECT_EQ(body->size(), entry.originalSize) << entry.path;
    EXPECT_EQ(entry.path[0], '/') << entry.path;
    EXPECT_NE(std::string(entry.mimeType), "") << entry.path;
  }
  if (table.size() > 0) {
    EXPECT_NE(table.find("/index.html"), nullptr);
  }
}

TEST(RequestPath, DropsOriginQueryAndFragmentAndDecodesEscapes) {
  EXPECT_EQ(requestPathOf("orivex://app/index.html"), "/index.html");
  EXPECT_EQ(requestPathOf("orivex://app"), "/");
  EXPECT_EQ(requestPathOf("orivex://app/?x=1"), "/");
  EXPECT_EQ(requestPathOf("orivex://app/a%20b/c.js?v=2#top"), "/a b/c.js");
  // Escapes are decoded byte by byte, so the three here join into one UTF-8 character; %E2 is 14 *
  // 16 + 2 = 226.
  EXPECT_EQ(requestPathOf("orivex://app/%E2%82%AC"), "/\xE2\x82\xAC");
  EXPECT_EQ(percentDecode("100%"), "100%");
  // The first escape has two characters after the percent sign but they are not hex digits; the
  // second runs out of text after one digit.
  EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace orivex::shell
