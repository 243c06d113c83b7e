/*
 * Runs the path and name rules on literal texts and compares the outcome with an expected value or
 * error; no test here creates a file. Most tests loop over a table and print the text at fault, so
 * a new case is usually one more row. Accepted and refused texts are kept in separate tables
 * because the two outcomes are checked differently: by value, or by error and message. Hex escapes
 * spell out UTF-8 bytes, including broken sequences.
 */
#include "store/path_rules.h"

#include "core/command_records.h"

#include <gtest/gtest.h>

#include <string>

namespace orivex::store {
namespace {

TEST(ValidateProjectFilePath, AcceptsJsonPathsUnchanged) {
  // The two blanks before "/tmp/x/project.Json" must survive, since trimming only decides whether
  // the text is blank. "..json" passes because its last dot is not its first character, which
  // leaves ".json" as the extension.
  const std::string accepted[] = {
      "/tmp/tour/project.json", "C:\\Tours\\new\\project.JSON", "  /tmp/x/project.Json", "relative/p.jSoN",
      "a.b.json", "..json", "/tmp/caf\xC3\xA9/project.json",
  };
  for (const std::string& text : accepted) {
    Result<std::filesystem::path> result = validateProjectFilePath(text);
    ASSERT_TRUE(result.ok()) << text;
    EXPECT_EQ(pathText(result.value()), text);
  }
}

TEST(ValidateProjectFilePath, RefusesBlankAndNonJsonPaths) {
  const std::string blank[] = {"", "   ", "\t\n", "\xE3\x80\x80\xC2\xA0"};  // ideographic space, no-break space
  for (const std::string& text : blank) {
    Result<std::filesystem::path> result = validateProjectFilePath(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error(), CommandError::emptyProjectPath()) << text;
  }
  // The trailing blank makes the extension ".json ", six bytes instead of five. The long s (C5 BF)
  // folds to "s" under Unicode rules but not under the ASCII lowering used here.
  const std::string notJson[] = {
      "/tmp/project.json ", "/tmp/.json", "/tmp/project", "/tmp/x.recovery", "/tmp/project.json/",
      "/tmp/project.jso", "/tmp/project.jsonx", "/tmp/..", "/tmp/project.j\xC5\xBFon", "/tmp/p.json\xFF",
  };
  for (const std::string& text : notJson) {
    Result<std::filesystem::path> result = validateProjectFilePath(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error(), CommandError::notJsonProjectFile()) << text;
  }
}

TEST(SafePackageRelativePath, AnswersTheTrimmedPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"assets/pic.jpg", "assets/pic.jpg"},
      {"  assets/pic.jpg \t", "assets/pic.jpg"},
      {"vr-sync-plugin/lib/a.b.js", "vr-sync-plugin/lib/a.b.js"},
      {"..x/y..", "..x/y.."},
  };
  for (const auto& [text, expected] : cases) {
    Result<std::string> result = safePackageRelativePath(text);
    ASSERT_TRUE(result.ok()) << text;
    EXPECT_EQ(result.value(), expected);
  }
}

TEST(SafePackageRelativePath, RefusesTraversalAbsoluteAndDrivePaths) {
  // The explicit length 12 keeps the NUL and what follows it. Its part is then "..\0", which is
  // not equal to "..", so the NUL check is what refuses it.
  const std::string refused[] = {
      "/assets/pic.jpg", "\\assets\\pic.jpg", "C:/x", "c:pic.jpg", "assets/../project.json", "..",
      "assets//pic.jpg", "assets/.\\pic.jpg", "assets\\..\\x", "assets/", "./assets/pic.jpg", "   ",
      "", "assets/pic.jpg:stream", std::string("assets/..\0/x", 12), " /etc/passwd",
  };
  for (const std::string& text : refused) {
    Result<std::string> result = safePackageRelativePath(text);
    ASSERT_FALSE(result.ok()) << text;
    // The message ends with the untrimmed text, so " /etc/passwd" keeps its blank.
    EXPECT_EQ(result.error().displayText(),
              "Invalid imported asset contents: Unsafe relative path in export package: " + text);
  }
}

TEST(SafePackageRelativePath, RefusalTextIsValidUtf8) {
  Result<std::string> result = safePackageRelativePath("/a\xFF");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(), "Unsafe relative path in export package: /a\xEF\xBF\xBD");
}

TEST(StoredAssetFileName, KeepsSafeCharactersOnly) {
  // Dots are kept, so ".." comes back unchanged. The literal "a\xFF\xFE" is split before "b"
  // because "b" would be read as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"Lobby 360\xC2\xB0.JPG", "Lobby_360_.JPG"},
      {"../../evil.exe", ".._.._evil.exe"},
      {"C:\\Windows\\win.ini", "C__Windows_win.ini"},
      {"___", "asset.bin"},
      {"", "asset.bin"},
      {"\xF0\x9F\x98\x80 pic.png", "pic.png"},   // one "_" per character, then trimmed
      {"a\xFF\xFE" "b", "a__b"},                // stray bytes count one each
      {"tab\there.mp4", "tab_here.mp4"},
      {"..", ".."},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(storedAssetFileName(name), expected) << name;
}

TEST(TrimUnicodeWhiteSpace, TrimsUnicodeBlanksButNotOtherBytes) {
  EXPECT_EQ(trimUnicodeWhiteSpace("\xE2\x80\x83 x y\xE2\x80\xA8\n"), "x y");
  // A0 alone is a continuation byte; the no-break space is C2 A0.
  EXPECT_EQ(trimUnicodeWhiteSpace("\xFF x \xA0"), "\xFF x \xA0");  // lone bytes are not blanks
  EXPECT_EQ(trimUnicodeWhiteSpace("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not White_Space
}

}  // namespace
}  // namespace orivex::store
