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
  fs::create_symlink(outside / "bashrc", assets() / "pic.jpg");
  Result<SavedAsset> saved = save("pic.jpg", encodeBase64("picture"));
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_FALSE(fs::is_symlink(assets() / "pic.jpg"));
  EXPECT_EQ(readFile(assets() / "pic.jpg"), "picture");
  EXPECT_EQ(readFile(outside / "bashrc"), "the author's own file");

  const fs::path linked = temp_.path() / "linked";
  fs::create_directories(linked);
  fs::create_symlink(outside, linked / "assets");
  auto refused = saveImportedAsset(ImportedAssetRequest{(linked / "project.json").string(), "bashrc", encodeBase64("x")});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().displayText(), "Filesystem error: Refusing to write through a link: " + (linked / "assets").string());
  EXPECT_EQ(readFile(outside / "bashrc"), "the author's own file");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(ProjectAssets, OverlongNamesFailWithTheSystemMessage) {
  Result<SavedAsset> tooLong = save(std::string(300, 'n') + ".png", "eA==");
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.error().displayText(), "Filesystem error: File name too long");
  EXPECT_TRUE(assetNames().empty());
}

}  // namespace
}  // namespace orivex::store
