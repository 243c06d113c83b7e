#include "store/project_assets.h"

#include <gtest/gtest.h>

#include <random>

#include "store/base64.h"
#include "store/project_assets_fixture.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST_F(ProjectAssets, StoresTheBytesUnderTheSafeName) {
  Result<SavedAsset> saved = save("Lobby 360\xC2\xB0.JPG", encodeBase64("\xFF\xD8\xFF picture"));
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_EQ(saved.value().absolutePath, (assets() / "Lobby_360_.JPG").string());
  EXPECT_EQ(saved.value().relativePath, "assets/Lobby_360_.JPG");
  EXPECT_EQ(saved.value().sizeBytes, 11u);
  EXPECT_EQ(readFile(assets() / "Lobby_360_.JPG"), "\xFF\xD8\xFF picture");
}

TEST_F(ProjectAssets, TraversalInTheNameStaysInsideTheAssetsFolder) {
  for (const std::string name : {"../../evil.exe", "/etc/passwd", "C:\\x\\y.png", "..\\..\\z"}) {
    Result<SavedAsset> saved = save(name, "eA==");
    ASSERT_TRUE(saved.ok()) << name;
    EXPECT_EQ(fs::path(saved.value().absolutePath).parent_path(), assets()) << name;
  }
  EXPECT_EQ(assetNames(), (std::vector<std::string>{".._.._evil.exe", ".._.._z", "C__x_y.png", "etc_passwd"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);
}

TEST_F(ProjectAssets, SameStoredNameKeepsTheSecond) {
  Result<SavedAsset> first = save("a b.png", encodeBase64("first"));
  Result<SavedAsset> second = save("a?b.png", encodeBase64("second!"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value().absolutePath, second.value().absolutePath);
  EXPECT_EQ(readFile(assets() / "a_b.png"), "second!");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"a_b.png"});
}

TEST_F(ProjectAssets, EmptyContentsWriteAnEmptyFile) {
  Result<SavedAsset> saved = save("", "");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().relativePath, "assets/asset.bin");
  EXPECT_EQ(saved.value().sizeBytes, 0u);
  EXPECT_EQ(readFile(assets() / "asset.bin"), "");
}

// A refused text writes nothing and leaves an earlier file of that name whole,
// even when the fault lies megabytes into the text.
TEST_F(ProjectAssets, RefusedBase64WritesNothing) {
  ASSERT_TRUE(save("pic.jpg", encodeBase64("earlier")).ok());
  std::string late = encodeBase64(std::string(6 << 20, 'x'));
  late[late.size() - 100] = '*';
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\nYmFy", "Invalid imported asset contents: Invalid symbol 10, offset 4."},
      {"Zg", "Invalid imported asset contents: Invalid padding"},
      {late, "Invalid imported asset contents: Invalid symbol 42, offset " + std::to_string(late.size() - 100) + "."},
  };
  for (const auto& [text, message] : cases) {
    Result<SavedAsset> saved = save("pic.jpg", text);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().displayText(), message);
  }
  EXPECT_EQ(readFile(assets() / "pic.jpg"), "earlier");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"pic.jpg"});
}

TEST_F(ProjectAssets, LargeFilesRoundTrip) {
  std::string bytes(5 << 20, '\0');  // more than one piece of the streaming decoder
  std::mt19937 random(3);
  for (char& c : bytes) c = static_cast<char>(random());
  Result<SavedAsset> saved = save("video.mp4", encodeBase64(bytes));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().sizeBytes, bytes.size());
  EXPECT_TRUE(readFile(assets() / "video.mp4") == bytes);
  Result<ProjectAssetContents> back = read("assets/video.mp4");
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back.value().base64Contents == encodeBase64(bytes));
}

TEST_F(ProjectAssets, WriteFailuresAreFilesystemErrorsButBadTextComesFirst) {
  Result<SavedAsset> dots = save("..", "eA==");
  ASSERT_FALSE(dots.ok());
  EXPECT_EQ(dots.error().displayText(), "Filesystem error: Is a directory");
  Result<SavedAsset> both = save("..", "e");
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().displayText(), "Invalid imported asset contents: Invalid input length: 1");
  EXPECT_TRUE(assetNames().empty());

  EXPECT_EQ(saveImportedAsset(ImportedAssetRequest{"", "a", "eA=="}).error(), CommandError::emptyProjectPath());
  EXPECT_EQ(saveImportedAsset(ImportedAssetRequest{"/tmp/x/project.txt", "a", "eA=="}).error(),
            CommandError::notJsonProjectFile());
}

TEST_F(ProjectAssets, ReadsOnlySafeRelativePaths) {
  writeFile(assets() / "pic.jpg", "picture bytes");
  writeFile(temp_.path() / "tour" / "project.json", "{}");
  Result<ProjectAssetContents> pic = read("assets/pic.jpg");
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.value().base64Contents, encodeBase64("picture bytes"));
  Result<ProjectAssetContents> padded = read(" \tassets/pic.jpg  ");
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded.value().base64Contents, encodeBase64("picture bytes"));

  for (const std::string path : {"/assets/pic.jpg", "C:/x", "assets/../project.json", "assets//pic.jpg",
                                 "assets/.\\pic.jpg", "   ", "../tour/project.json"}) {
    Result<ProjectAssetContents> refused = read(path);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().displayText(),
              "Invalid imported asset contents: Unsafe relative path in export package: " + path);
  }
  EXPECT_EQ(read("assets/missing.jpg").error().displayText(),
            "Filesystem error: No such file or directory");
  EXPECT_EQ(read("assets").error().displayText(), "Filesystem error: Is a directory");
}

}  // namespace
}  // namespace orivex::store
