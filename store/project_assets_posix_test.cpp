// Asset cases with links planted in the project folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
  for (const auto& [way, store] : everyWay()) {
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

// Only a regular file is copied by its path: a link (even to a regular file), a folder, a FIFO or a
// device is refused without reading from it or blocking, and nothing is written.
TEST_F(ProjectAssets, CopiesOnlyRegularFiles) {
  const fs::path picked = temp_.path() / "picked";
  writeFile(picked / "real.jpg", "picture");
  fs::create_symlink(picked / "real.jpg", picked / "link.jpg");
  fs::create_directories(picked / "folder.jpg");
  ASSERT_EQ(::mkfifo((picked / "fifo.jpg").c_str(), 0600), 0);
  for (const fs::path& source : {picked / "link.jpg", picked / "folder.jpg", picked / "fifo.jpg", fs::path("/dev/zero")}) {
    auto refused = copyImportedAsset(projectPath(), "pic.jpg", opened(), source, [](std::uint64_t) { return true; });
    ASSERT_FALSE(refused.ok()) << source;
    EXPECT_EQ(refused.error().displayText(), "Filesystem error: Not a regular file") << source;
  }
  EXPECT_FALSE(fs::exists(assets() / "pic.jpg"));
  if (fs::exists(assets())) {
    EXPECT_TRUE(assetNames().empty());
  }
}

TEST_F(ProjectAssets, OverlongNamesFailWithTheSystemMessage) {
  for (const auto& [way, store] : everyWay()) {
    Result<SavedAsset> tooLong = store(std::string(300, 'n') + ".png", "x");
    ASSERT_FALSE(tooLong.ok()) << way;
    EXPECT_EQ(tooLong.error().displayText(), "Filesystem error: File name too long") << way;
  }
  EXPECT_TRUE(assetNames().empty());
}

}  // namespace
}  // namespace orivex::store
