// Preview cases that need POSIX links, and the system's own text for a taken port.
#include <gtest/gtest.h>

#include <string>

#include "preview/http_request.h"
#include "preview/preview_server.h"
#include "preview/test_support.h"
#include "preview/tour_preview.h"

namespace orivex::preview {
namespace {

namespace fs = std::filesystem;

// Runs the link rule through a real server and socket, once with a link to a file and once with a
// link to a folder. The server is declared after the temporary folder, so it is destroyed first.
TEST(PreviewServerLinks, NeverServesThroughALinkLeadingOutOfTheRoot) {
  testing::TempDir temp;
  const fs::path root = temp.path() / "package";
  testing::writeFile(root / "index.html", "tour");
  testing::writeFile(temp.path() / "secret.txt", "secret");
  fs::create_symlink(temp.path() / "secret.txt", root / "link-out.txt");
  fs::create_symlink(temp.path(), root / "up");
  Result<std::unique_ptr<PreviewServer>> server = PreviewServer::start(root);
  ASSERT_TRUE(server.ok());
  for (const char* target : {"/link-out.txt", "/up/secret.txt"}) {
    // Comparing the whole answer shows that a blocked link looks exactly like a missing file.
    EXPECT_EQ(testing::get(server.value()->port(), target), testing::kNotFound) << target;
  }
}

TEST(ResolveServedFile, KeepsInsideTheRootAndServesRegularFilesOnly) {
  testing::TempDir temp;
  const fs::path root = temp.path() / "root";
  testing::writeFile(root / "index.html", "<p>hi</p>");
  // This folder's name begins with the root's name, so it would pass a check that compared paths
  // as plain strings.
  testing::writeFile(temp.path() / "root-other" / "x.txt", "outside with a shared prefix");
  testing::writeFile(temp.path() / "secret.txt", "secret");
  fs::create_directories(root / "assets");
  fs::create_symlink(temp.path() / "secret.txt", root / "link-out.txt");
  fs::create_symlink(root / "index.html", root / "link-in.html");
  fs::create_symlink(temp.path(), root / "up");

  // The expected path is made canonical as well, since the temporary folder may itself be reached
  // through a link.
  EXPECT_EQ(resolveServedFile(root, "index.html"), fs::canonical(root / "index.html"));
  // A link is fine while its target stays inside; the answer is the target's path, not the link's.
  EXPECT_EQ(resolveServedFile(root, "link-in.html"), fs::canonical(root / "index.html"));
  // The folder exists inside the root, so only the regular file check refuses it.
  EXPECT_FALSE(resolveServedFile(root, "assets"));
  EXPECT_FALSE(resolveServedFile(root, "missing.txt"));
  EXPECT_FALSE(resolveServedFile(root, "link-out.txt"));
  EXPECT_FALSE(resolveServedFile(root, "up/secret.txt"));
  // "up" leads to the parent, so the file resolves into "root-other", whose component differs from
  // "root".
  EXPECT_FALSE(resolveServedFile(root, "up/root-other/x.txt"));
  EXPECT_FALSE(resolveServedFile(temp.path() / "missing-root", "index.html"));
}
TEST(PrepareTourPreviewDir, ALinkInTheWayIsRemovedNotFollowed) {
  testing::TempDir temp;
  testing::writeFile(temp.path() / "elsewhere" / "keep.txt", "keep");
  fs::create_directories(temp.path() / "com.orivexstudio.studio");
  fs::create_directory_symlink(temp.path() / "elsewhere", temp.path() / "com.orivexstudio.studio" / "tour-preview");
  ASSERT_TRUE(prepareTourPreviewDir(temp.path()).ok());
  // The file behind the link must survive, which shows that preparing the folder did not delete
  // through the link.
  EXPECT_TRUE(fs::exists(temp.path() / "elsewhere" / "keep.txt"));
  EXPECT_FALSE(fs::is_symlink(temp.path() / "com.orivexstudio.studio" / "tour-preview"));
}
TEST(PreviewServerStart, ReportsABusyPortAsFilesystemError) {
  testing::TempDir temp;
  Result<std::unique_ptr<PreviewServer>> first = PreviewServer::start(temp.path());
  ASSERT_TRUE(first.ok());
  // The first server is still alive and holds its port, so asking for the same number has to fail.
  Result<std::unique_ptr<PreviewServer>> second = PreviewServer::start(temp.path(), first.value()->port());
  ASSERT_FALSE(second.ok());
  // The part after the colon is the system's own wording, which ties this test to POSIX.
  EXPECT_EQ(second.error().displayText(), "Filesystem error: Address already in use");
}

}  // namespace
}  // namespace orivex::preview
