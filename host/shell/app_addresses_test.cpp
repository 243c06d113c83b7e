/*
 * Checks the address rules with tables of accepted and refused inputs. File addresses are tested
 * both as plain text conversions and together with readableFolders(), the pair of steps that
 * decides whether a local file is served. The byte range cases share one file size, and the policy
 * tests cut out the connect-src directive to compare it alone. Failure messages print the input,
 * so a broken table row can be found by its text.
 */
#include "host/shell/app_addresses.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/readable_folders.h"
#include "store/test_support.h"

namespace orivex::shell {
namespace {

TEST(AppAddresses, OnlyTheApplicationsOwnOriginMayBeShown) {
  struct Case {
    const char* address;
    bool allowed;
    // Defaults to false, so a row with two values describes an address that may be shown but not
    // call the host, such as about:blank or a blob document.
    bool mayCallTheHost = false;
  };
  const Case cases[] = {
      {"orivex://app/index.html", true, true},
      {"orivex://app/", true, true},
      {"orivex://app", true, true},
      {"orivex://app/editor?x=1#y", true, true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"blob:orivex://app/0d5e7c1a-2f7e-4b53-9d2c-7d1e6f3c9a10", true},
      {"orivex://app.evil.example/", false},
      {"orivex://apps/", false},
      {"orivex://other/index.html", false},
      {"orivex-file://localhost/home/user/a.jpg", false},
      {"https://orivexstudio.com/", false},
      {"http://127.0.0.1:8123/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<p>x</p>", false},
      {"javascript:alert(1)", false},
      {"blob:https://example.com/0d5e7c1a", false},
      {"about:config", false},
      {"", false},
  };
  // Both questions are asked of the same address, which pins down the difference between
  // isAppAddress and isAppPage.
  for (const Case& c : cases) {
    EXPECT_EQ(isAppAddress(c.address), c.allowed) << c.address;
    EXPECT_EQ(isAppPage(c.address), c.mayCallTheHost) << c.address;
  }
}

TEST(AppAddresses, StartPageIsUnderTheApplicationsOrigin) {
  EXPECT_EQ(startPageAddress("index.html"), "orivex://app/index.html");
  EXPECT_EQ(startPageAddress("/index.html"), "orivex://app/index.html");
}

TEST(AppAddresses, FileAddressesRoundTripAbsolutePaths) {
  // The second path holds characters that mean something in an address (percent, space, "#", "?")
  // and a two-byte UTF-8 letter. Left as they are, "#" and "?" would cut the path short when it is
  // read back.
  const char* paths[] = {"/home/ana/Documents/Orivex Studio/Projects/Tour/assets/pic.jpg",
                         "/tmp/100% #1?/caf\xC3\xA9.png", "/a/b"};
  for (const char* path : paths) {
    std::string address = fileAddressOf(path);
    EXPECT_EQ(address.rfind("orivex-file://localhost/", 0), 0u) << address;
    EXPECT_EQ(address.find(' '), std::string::npos) << address;
    EXPECT_EQ(address.find('#'), std::string::npos) << address;
    std::optional<std::filesystem::path> back = filePathOfFileAddress(address);
    ASSERT_TRUE(back.has_value()) << address;
    EXPECT_EQ(back->string(), path);
  }
  // Spells out the exact form: the space becomes "%20" while the slash stays a separator.
  EXPECT_EQ(fileAddressOf("/a b/c"), "orivex-file://localhost/a%20b/c");
}

TEST(AppAddresses, MalformedFileAddressesNameNoFile) {
  EXPECT_FALSE(filePathOfFileAddress("orivex-file://otherhost/etc/passwd").has_value());
  EXPECT_FALSE(filePathOfFileAddress("orivex://app/etc/passwd").has_value());
  EXPECT_FALSE(filePathOfFileAddress("file:///etc/passwd").has_value());
  // "%00" decodes to a NUL byte in the middle of the path, which makes the whole address name no
  // file.
  EXPECT_FALSE(filePathOfFileAddress("orivex-file://localhost/a%00b").has_value());
  // An origin with nothing after it reads as the root folder, so it does name a path; whether that
  // may be read is for ReadableFolders to decide.
  EXPECT_EQ(filePathOfFileAddress("orivex-file://localhost")->string(), "/");
}

// What the file scheme serves: the address names a path, and only a file inside a readable folder (after
// resolving links and "..") is allowed.
TEST(AppAddresses, FileAddressesOutsideReadableFoldersAreRefused) {
  store::testing::TempDir temp;
  auto project = temp.path() / "Projects" / "Tour";
  store::testing::writeFile(project / "assets" / "pic.jpg", "jpeg");
  store::testing::writeFile(temp.path() / "outside" / "secret.txt", "secret");
  std::filesystem::create_symlink(temp.path() / "outside" / "secret.txt", project / "assets" / "escape.txt");
  // This is the process-wide registry, so the folder stays in it after the test ends. The unique
  // temporary directory keeps it from matching other tests' files.
  readableFolders().allow(project);

  // Takes the two steps in order: the address must name a path, and that path must then resolve to
  // something inside a readable folder.
  auto allowed = [](const std::string& address) {
    std::optional<std::filesystem::path> path = filePathOfFileAddress(address);
    return path.has_value() && readableFolders().allows(*path);
  };
  EXPECT_TRUE(allowed(fileAddressOf(project / "assets" / "pic.jpg")));
  EXPECT_FALSE(allowed(fileAddressOf(temp.path() / "outside" / "secret.txt")));
  EXPECT_FALSE(allowed(fileAddressOf(project / "assets" / "escape.txt")));
  // The tail is appended by hand because fileAddressOf would encode its percent signs again. "%2F"
  // becomes a slash on decoding, so the ".." steps appear only afterwards and must be caught by
  // resolving the path.
  EXPECT_FALSE(allowed(fileAddressOf(project) + "/..%2F..%2Foutside%2Fsecret.txt"));
  EXPECT_FALSE(allowed(fileAddressOf(project) + "/../../outside/secret.txt"));
  EXPECT_FALSE(allowed(fileAddressOf(project / "assets" / "missing.jpg")));
}

TEST(AppAddresses, ByteRangesForMediaPlayback) {
  struct Case {
    const char* header;
    std::optional<ByteRange> range;
    bool unsatisfiable;
  };
  // The ranges are measured against 1000 bytes, so the last valid position is 999. "bytes=1000-"
  // starts just past it and is unsatisfiable, whereas "bytes=5-3" is malformed and only leads to
  // the whole file being sent.
  const Case cases[] = {
      {"bytes=0-99", ByteRange{0, 99}, false},
      {"bytes=100-", ByteRange{100, 999}, false},
      {"bytes=-200", ByteRange{800, 999}, false},
      {"bytes=-5000", ByteRange{0, 999}, false},
      {"bytes=900-5000", ByteRange{900, 999}, false},
      {"bytes=1000-", std::nullopt, true},
      {"bytes=-0", std::nullopt, true},
      {"bytes=5-3", std::nullopt, false},
      {"bytes=0-1,5-9", std::nullopt, false},
      {"items=0-9", std::nullopt, false},
      {"bytes=x-9", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    bool unsatisfiable = false;
    EXPECT_EQ(parseByteRange(c.header, 1000, unsatisfiable), c.range) << c.header;
    EXPECT_EQ(unsatisfiable, c.unsatisfiable) << c.header;
  }
}

// The editor may fetch from its own origin, readable files and the tours service; an origin that is
// not a plain http(s) origin never reaches the policy, so it cannot add or end a directive.
TEST(EditorContentSecurityPolicy, ConnectsOnlyToTheAppAndTheToursService) {
  // Returns the text from "connect-src " up to, but not including, the next semicolon. An origin
  // that managed to end the directive or add a source would make this differ from the expected
  // text.
  const auto connectSources = [](std::string_view toursOrigin) {
    const std::string policy = editorContentSecurityPolicy(toursOrigin);
    const std::size_t start = policy.find("connect-src ");
    return policy.substr(start, policy.find(';', start) - start);
  };
  const std::string base = "connect-src 'self' orivex-file: blob: data:";
  struct Case {
    std::string_view origin;
    std::string expected;
  };
  // The refused rows try a semicolon, a space with a wildcard, an empty host, an empty or
  // non-numeric port, a path, another scheme and a quoted keyword. In these cases the directive
  // must equal the base exactly.
  const Case cases[] = {
      {"https://tours.orivexstudio.com", base + " https://tours.orivexstudio.com"},
      {"http://127.0.0.1:8090", base + " http://127.0.0.1:8090"},
      {"", base},
      {"https://tours.example; script-src *", base},
      {"https://tours.example *", base},
      {"https://", base},
      {"https://tours.example:", base},
      {"https://tours.example:80a", base},
      {"https://tours.example/path", base},
      {"ftp://tours.example", base},
      {"'unsafe-inline'", base},
  };
  for (const Case& c : cases) EXPECT_EQ(connectSources(c.origin), c.expected) << c.origin;
  // The directives before connect-src must stay as they are when an origin is accepted.
  EXPECT_NE(editorContentSecurityPolicy("https://tours.example").find("default-src 'none'; script-src 'self';"), std::string::npos);
}

}  // namespace
}  // namespace orivex::shell
