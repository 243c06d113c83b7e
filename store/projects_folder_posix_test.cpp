// Projects folder cases that need POSIX file kinds: links, FIFOs and devices.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/projects_folder.h"
#include "store/projects_folder_fixture.h"
#include "store/test_support_posix.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// Project folders from others may hold a FIFO, a device or a huge file named
// project.json: the listing skips them without blocking or filling memory.
TEST_F(ProjectsFolder, ListingSkipsFifosDevicesLinksAndHugeFiles) {
  // The only entry the listing may answer; each other folder below holds a project.json of a kind
  // it must pass over.
  writeFile(root() / "tour" / "project.json", R"({"name":"Real"})");
  writeFile(temp_.path() / "elsewhere.json", R"({"name":"Outside"})");
  fs::create_directories(root() / "fifo");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo((root() / "fifo" / "project.json").c_str(), 0600), 0);
  fs::create_directories(root() / "zero");
  // Reading /dev/zero never reaches an end, so following this link would fill memory.
  fs::create_symlink("/dev/zero", root() / "zero" / "project.json");
  fs::create_directories(root() / "linked");
  fs::create_symlink(temp_.path() / "elsewhere.json", root() / "linked" / "project.json");
  fs::create_directories(root() / "huge");
  {
    // A sparse file just over the limit, holding valid JSON text at its start.
    std::ofstream(root() / "huge" / "project.json") << "{\"name\":\"Huge\"}";
    // 256 << 20 is 268435456 bytes, so the file is one byte longer. The stream above is a
    // temporary that closes at its semicolon, which puts the text on disk before the file grows.
    fs::resize_file(root() / "huge" / "project.json", (std::uint64_t{256} << 20) + 1);
  }

  // An empty optional means the listing did not finish. An error's text comes back as the value,
  // so it fails the comparison with "Real;" and shows the reason.
  const std::optional<std::string> names = testing::finishesWithAlarm([&] {
    Result<std::vector<ProjectSummary>> listed = listProjects(documents());
    if (!listed) return listed.error().displayText();
    std::string text;
    for (const ProjectSummary& summary : listed.value()) text += summary.name + ";";
    return text;
  });
  ASSERT_TRUE(names.has_value()) << "the listing did not finish";
  EXPECT_EQ(*names, "Real;");
}

TEST_F(ProjectsFolder, DeleteOfALinkRemovesOnlyTheLink) {
  writeFile(temp_.path() / "elsewhere" / "keep.txt", "x");
  ASSERT_TRUE(projectsRoot(documents()).ok());
  fs::create_symlink(temp_.path() / "elsewhere", root() / "linked");
  ASSERT_TRUE(deleteProjectFolder(documents(), (root() / "linked" / "project.json").string()).ok());
  // symlink_status looks at the link itself. A plain exists would follow it to the folder that
  // must survive.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "linked")));
  EXPECT_TRUE(fs::exists(temp_.path() / "elsewhere" / "keep.txt"));
}

TEST_F(ProjectsFolder, ADanglingLinkTakesTheName) {
  fs::create_directories(root() / "tour");
  // The target does not exist, so a check that follows links would take "tour-2" for free.
  fs::create_symlink(root() / "nowhere", root() / "tour-2");
  auto created = createProjectFolder(documents(), "Tour");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value().record, (root() / "tour-3" / "project.json").string());
}

TEST_F(ProjectsFolder, TimesBefore1970AreZero) {
  const fs::path file = root() / "old" / "project.json";
  writeFile(file, "{}");
  // One day before the epoch. The expected 0 rules out a negative time wrapped into a huge
  // unsigned one, which would sort as the newest.
  setModified(file, -86400);
  Result<std::vector<ProjectSummary>> listed = listProjects(documents());
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].updatedAt, 0u);
}

TEST_F(ProjectsFolder, OverlongNameFailsWithTheSystemMessage) {
  auto created = createProjectFolder(documents(), std::string(5000, 'a'));
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().displayText(), "Filesystem error: File name too long");
  // The Projects folder exists by now, but the failed creation must leave nothing in it.
  EXPECT_TRUE(fs::is_empty(root()));
}

}  // namespace
}  // namespace orivex::store
