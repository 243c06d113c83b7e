// Asset cases with links planted in the project folder.
#include <gtest/gtest.h>

#include "store/project_assets.h"
#include "store/base64.h"
#include "store/project_assets_fixture.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A project folder from others may hold links planted in assets/, or be an
// assets/ link itself: an import never writes to where such a link leads.
TEST_F(ProjectAssets, ImportsNeverWriteThroughALink) {
  const fs::path outside = temp_.path() / "outside";
  writeFile(outside / "bashrc", "the author's own file");
  fs::create_directories(assets());
  for (const auto& [way, store] : bothWays()) {
    fs::remove(assets() / "pic.jpg");
    fs::create_symlink(outside / "bashrc", assets() / "pic.jpg");
    Result<SavedAsset> saved = store("pic.jpg", "picture " + way);
    ASSERT_TRUE(saved.ok()) << way << ": " << saved.error().displayText();
    EXPECT_FALSE(fs::is_symlink(assets() / "pic.jpg")) << way;
    EXPECT_EQ(readFile(assets() / "pic.jpg"), "picture " + way);
    EXPECT_EQ(readFile(outside / "bashrc"), "the author's own file") << way;
  }

  const fs::path linked = temp_.path() / "linked";
  fs::create_directories(linked);
  fs::create_symlink(outside, linked / "assets");
  const std::string linkedProject = (linked / "project.json").string();
  const std::string refusal = "Filesystem error: Refusing to write through a link: " + (linked / "assets").string();
  auto refused = saveImportedAsset(ImportedAssetRequest{linkedProject, "bashrc", encodeBase64("x")});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().displayText(), refusal);
  const ChunkReader nothingRead = [](std::span<char>) -> Result<std::size_t> { return std::size_t{0}; };
  auto streamed = streamImportedAsset(linkedProject, "bashrc", [](const fs::path&) { return true; }, nothingRead,
                                      [](std::uint64_t) { return true; });
  ASSERT_FALSE(streamed.ok());
  EXPECT_EQ(streamed.error().displayText(), refusal);
  EXPECT_EQ(readFile(outside / "bashrc"), "the author's own file");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(ProjectAssets, OverlongNamesFailWithTheSystemMessage) {
  for (const auto& [way, store] : bothWays()) {
    Result<SavedAsset> tooLong = store(std::string(300, 'n') + ".png", "x");
    ASSERT_FALSE(tooLong.ok()) << way;
    EXPECT_EQ(tooLong.error().displayText(), "Filesystem error: File name too long") << way;
  }
  EXPECT_TRUE(assetNames().empty());
}

}  // namespace
}  // namespace orivex::store
