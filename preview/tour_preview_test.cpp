/*
 * Checks the preview commands against real temporary folders and, for the start, over a real
 * loopback connection. The server is shared by the whole process and outlives the test that
 * started it, so expectations about its address hold for later calls too. Here `testing::` finds
 * orivex::preview::testing before GoogleTest's namespace of the same name.
 */
#include "preview/tour_preview.h"

#include <gtest/gtest.h>

#include "preview/test_support.h"

namespace orivex::preview {
namespace {

namespace fs = std::filesystem;

TEST(PrepareTourPreviewDir, EmptiesAndAnswersTheFolder) {
  testing::TempDir temp;
  const fs::path expected = temp.path() / "com.orivexstudio.studio" / "tour-preview";
  Result<std::string> first = prepareTourPreviewDir(temp.path());
  ASSERT_TRUE(first.ok()) << first.error().displayText();
  EXPECT_EQ(first.value(), expected.string());
  EXPECT_TRUE(fs::is_directory(expected));

  // Leftovers at two depths: the second call must remove a nested file as well as one at the top.
  testing::writeFile(expected / "assets" / "old.jpg", "old");
  testing::writeFile(expected / "index.html", "old");
  Result<std::string> second = prepareTourPreviewDir(temp.path());
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_TRUE(fs::is_empty(expected));
}

TEST(PrepareTourPreviewDir, AFileInTheWayFails) {
  testing::TempDir temp;
  testing::writeFile(temp.path() / "com.orivexstudio.studio" / "tour-preview", "a file");
  Result<std::string> prepared = prepareTourPreviewDir(temp.path());
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error().kind(), CommandError::Kind::Filesystem);
  EXPECT_EQ(prepared.error().displayText(), "Filesystem error: Not a directory");
}

TEST(TourPreview, WithoutLocalDataFolderFails) {
  EXPECT_EQ(prepareTourPreviewDir({}).error().displayText(),
            "Filesystem error: The local application data folder is not available");
  // The empty path is refused before the server slot is touched, so this starts nothing.
  EXPECT_EQ(startTourPreview({}).error().kind(), CommandError::Kind::Filesystem);
}

TEST(StartTourPreview, StartsOnceAndRepointsLaterCalls) {
  testing::TempDir first;
  testing::TempDir second;
  ASSERT_TRUE(prepareTourPreviewDir(first.path()).ok());
  ASSERT_TRUE(prepareTourPreviewDir(second.path()).ok());
  testing::writeFile(first.path() / "com.orivexstudio.studio" / "tour-preview" / "index.html", "first");
  testing::writeFile(second.path() / "com.orivexstudio.studio" / "tour-preview" / "index.html", "second!");

  Result<std::string> address = startTourPreview(first.path());
  ASSERT_TRUE(address.ok()) << address.error().displayText();
  ASSERT_EQ(address.value().rfind("http://127.0.0.1:", 0), 0u);
  ASSERT_EQ(address.value().back(), '/');
  const auto port = static_cast<std::uint16_t>(std::stoi(address.value().substr(17)));
  EXPECT_EQ(testing::get(port, "/"), testing::okHead("text/html; charset=utf-8", 5) + "first");

  // The two pages differ in length, 5 and 7 bytes, so the header and the body both show which
  // folder is served.
  Result<std::string> again = startTourPreview(second.path());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value(), address.value());
  EXPECT_EQ(testing::get(port, "/"), testing::okHead("text/html; charset=utf-8", 7) + "second!");
}

}  // namespace
}  // namespace orivex::preview
