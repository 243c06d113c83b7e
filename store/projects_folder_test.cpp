/*
 * Runs the Projects folder functions against real files and checks both what they answer and what
 * is left on disk. The fixture gives each of its tests a new temporary folder, in which Documents
 * does not exist until a test or the called function makes it. Listing tests set modification
 * times after writing, since a later write would replace them and the order of the answer depends
 * on them. Slug cases need no disk, while the creation and deletion tests show how slugs become
 * folder names and which paths may be removed.
 */
#include "store/projects_folder.h"

#include <gtest/gtest.h>


#include <chrono>

#include "store/projects_folder_fixture.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

TEST_F(ProjectsFolder, RootIsCreatedBelowDocuments) {
  Result<fs::path> resolved = projectsRoot(documents());
  ASSERT_TRUE(resolved.ok()) << resolved.error().displayText();
  EXPECT_EQ(resolved.value(), root());
  EXPECT_TRUE(fs::is_directory(root()));
}

TEST_F(ProjectsFolder, RootFailuresAreFilesystemErrors) {
  // An empty path gets a message of its own instead of an operating system error.
  Result<fs::path> noDocuments = projectsRoot({});
  ASSERT_FALSE(noDocuments.ok());
  EXPECT_EQ(noDocuments.error().displayText(), "Filesystem error: The Documents folder could not be found");

  // The fixture only names Documents and does not create it, so a plain file can take its place.
  writeFile(documents(), "a file where the Documents folder should be");
  Result<fs::path> blocked = projectsRoot(documents());
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().displayText(), "Filesystem error: Not a directory");
}

TEST_F(ProjectsFolder, ListsOnlyReadableJsonProjectsWithTheirSummary) {
  writeFile(root() / "tour" / "project.json", R"({"name":"Main Hall","scenes":[{},{},{}]})");
  writeFile(root() / "numbered" / "project.json", R"({"name":42})");
  writeFile(root() / "empty-name" / "project.json", R"({"name":"","scenes":{}})");
  writeFile(root() / "array" / "project.json", "[1,2]");
  writeFile(root() / "not-json" / "project.json", "{ nope");
  // A lone E9 byte is not valid UTF-8, so this text fails to parse although its structure is that
  // of JSON.
  writeFile(root() / "latin1" / "project.json", "{\"name\":\"caf\xE9\"}");
  fs::create_directories(root() / "no-project");
  writeFile(root() / "plain-file", "{}");
  // These four are the projects expected in the answer. They share one time first, then "tour"
  // alone is raised, which fixes it at position 0.
  for (const char* name : {"tour", "numbered", "empty-name", "array"}) setModified(root() / name / "project.json", 1000);
  setModified(root() / "tour" / "project.json", 1700000000);

  Result<std::vector<ProjectSummary>> listed = listProjects(documents());
  ASSERT_TRUE(listed.ok());
  // Eight entries lie in the folder. Two hold text that does not parse, one has no project.json
  // and one is not a folder, which leaves four.
  ASSERT_EQ(listed.value().size(), 4u);
  const ProjectSummary& newest = listed.value()[0];
  EXPECT_EQ(newest.path, (root() / "tour" / "project.json").string());
  EXPECT_EQ(newest.name, "Main Hall");
  EXPECT_EQ(newest.sceneCount, 3u);
  EXPECT_EQ(newest.updatedAt, 1700000000u);
  // The three with equal times may come in any order, so the loop checks values that do not depend
  // on the position.
  for (std::size_t i = 1; i < 4; ++i) {
    const ProjectSummary& summary = listed.value()[i];
    EXPECT_EQ(summary.updatedAt, 1000u);
    EXPECT_EQ(summary.sceneCount, 0u) << summary.path;
    // A name that is missing or not a string becomes "Untitled VR Tour", while an empty string is
    // a name and stays empty. The array document is listed too, with the fallback name and no
    // scenes.
    EXPECT_EQ(summary.name, summary.path.find("empty-name") != std::string::npos ? "" : "Untitled VR Tour");
  }
}

// Equal modification times keep the order in which the folder listing named the projects.
TEST_F(ProjectsFolder, EqualTimesKeepTheListingOrder) {
  for (int i = 0; i < 12; ++i) {
    const fs::path file = root() / ("p" + std::to_string(i)) / "project.json";
    writeFile(file, "{\"name\":\"p" + std::to_string(i) + "\"}");
    // p0, p3, p6 and p9 get the later time and the other eight the earlier one, so both groups
    // have ties to keep in order.
    setModified(file, i % 3 == 0 ? 5000 : 4000);
  }
  std::vector<std::string> listingOrder;
  // The order of a directory_iterator is unspecified, so it is read here and not assumed. The
  // comparison relies on a second scan of the unchanged folder giving the same order.
  for (const auto& entry : fs::directory_iterator(root())) listingOrder.push_back((entry.path() / "project.json").string());

  Result<std::vector<ProjectSummary>> listed = listProjects(documents());
  ASSERT_TRUE(listed.ok());
  std::vector<std::string> expected;
  // Builds the stable order by hand: one pass over the listing for each time, the newer time
  // first.
  for (std::int64_t time : {5000, 4000}) {
    for (const std::string& path : listingOrder) {
      // Gets the number back from the folder name: ".../p7/project.json" gives "p7", then 7. As 7
      // % 3 is 1, that project belongs to the 4000 group.
      const int index = std::stoi(fs::path(path).parent_path().filename().string().substr(1));
      if ((index % 3 == 0 ? 5000 : 4000) == time) expected.push_back(path);
    }
  }
  std::vector<std::string> actual;
  for (const ProjectSummary& summary : listed.value()) actual.push_back(summary.path);
  EXPECT_EQ(actual, expected);
}

TEST_F(ProjectsFolder, MovesTheEarlierFolderOnce) {
  // Nothing may exist at the new place yet, so the listing is the first call here; it moves the
  // folder on its way to the root.
  writeFile(documents() / "Vistrel Studio" / "Projects" / "old-tour" / "project.json", R"({"name":"Old"})");
  Result<std::vector<ProjectSummary>> listed = listProjects(documents());
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].name, "Old");
  EXPECT_EQ(listed.value()[0].path, (root() / "old-tour" / "project.json").string());
  EXPECT_FALSE(fs::exists(documents() / "Vistrel Studio"));

  // With both present, nothing moves.
  writeFile(documents() / "Vistrel Studio" / "Projects" / "second" / "project.json", "{}");
  ASSERT_TRUE(listProjects(documents()).ok());
  EXPECT_TRUE(fs::exists(documents() / "Vistrel Studio" / "Projects" / "second" / "project.json"));
  EXPECT_FALSE(fs::exists(root() / "second"));
}

TEST(SlugifyProjectName, FollowsTheFolderNameRule) {
  // In "  Main Hall / Floor 2  " the leading spaces add nothing, the three characters " / " become
  // one "-" and the trailing spaces are dropped. Non-ASCII input is written as bytes, so the cases
  // do not depend on the encoding of the source file.
  const std::pair<std::string, std::string> cases[] = {
      {"Caf\xC3\xA9 Tour", "caf-tour"},
      {"  Main Hall / Floor 2  ", "main-hall-floor-2"},
      {"!!!", "untitled-vr-tour"},
      {"", "untitled-vr-tour"},
      {"\xE3\x80\x80\t", "untitled-vr-tour"},
      {"--Lobby--", "lobby"},
      {"A_B.C", "a-b-c"},
      {"\xC4\xB0stanbul", "i-stanbul"},            // U+0130 lower-cases to "i" + U+0307
      {"\xE2\x84\xAA" "elvin", "kelvin"},          // U+212A KELVIN SIGN lower-cases to "k"
      {"\xEF\xBC\xA1\xEF\xBC\xA2 1", "1"},          // full-width letters are not ASCII
      {"\xCE\xA3\xCE\x9F\xCE\xA3 tour", "tour"},    // Greek capitals lower-case outside ASCII
      {"x\xFFy", "x-y"},                             // a stray byte is a separator
      {"../../etc", "etc"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slugifyProjectName(name), slug) << name;
}

// "?!" has no letter or digit, so each round asks for the same fallback name and meets the folders
// of the rounds before. The first suffix is 2, not 1.
TEST_F(ProjectsFolder, CreatesFreeNamesCountingUp) {
  const std::string expected[] = {"untitled-vr-tour", "untitled-vr-tour-2", "untitled-vr-tour-3"};
  for (const std::string& folder : expected) {
    auto created = createProjectFolder(documents(), "?!");
    ASSERT_TRUE(created.ok()) << created.error().displayText();
    EXPECT_EQ(created.value().record, (root() / folder / "project.json").string());
    EXPECT_EQ(created.value().folder, root() / folder);
    EXPECT_TRUE(fs::is_directory(root() / folder));
    EXPECT_TRUE(fs::is_empty(root() / folder));  // the project file is not written
  }
  // A plain file takes a name just as a folder does, so "tour" and "tour-2" are both gone.
  writeFile(root() / "tour", "a plain file");
  fs::create_directories(root() / "tour-2");
  auto created = createProjectFolder(documents(), "Tour");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value().record, (root() / "tour-3" / "project.json").string());
}

TEST_F(ProjectsFolder, DeleteRemovesADirectChildWithEverythingInIt) {
  // The path only has to name a project file; the file itself need not exist for its folder to be
  // removed.
  writeFile(root() / "tour" / "assets" / "pic.jpg", "x");  // no project.json at all
  ASSERT_TRUE(deleteProjectFolder(documents(), (root() / "tour" / "project.json").string()).ok());
  EXPECT_FALSE(fs::exists(root() / "tour"));
  EXPECT_TRUE(fs::is_directory(root()));

  // A folder that is not there is an error, not a silent success.
  Status missing = deleteProjectFolder(documents(), (root() / "gone" / "project.json").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().displayText(), "Filesystem error: No such file or directory");
}

TEST_F(ProjectsFolder, DeleteRefusesEverythingButDirectChildren) {
  writeFile(root() / "a" / "b" / "project.json", "{}");
  writeFile(root() / "tour" / "project.json", "{}");
  writeFile(temp_.path() / "other" / "project.json", "{}");
  // Gives the first refused path a real file to point at, so a wrong deletion would show in the
  // checks after the loop.
  writeFile(documents() / "Orivex Studio" / "x.json", "{}");
  // The path counts as written: "./tour" leads to a direct child and is refused all the same, as
  // are relative paths and another letter case of the Projects folder.
  const std::string refused[] = {
      (root() / ".." / "x.json").string(),
      (root() / "a" / "b" / "project.json").string(),
      (temp_.path() / "other" / "project.json").string(),
      (root() / "." / "tour" / "project.json").string(),
      (root() / "tour" / ".." / "project.json").string(),
      (root() / "tour" / "." / "project.json").string(),
      (root() / "project.json").string(),
      "tour/project.json",
      "project.json",
      (documents() / "Orivex Studio" / "PROJECTS" / "tour" / "project.json").string(),
  };
  for (const std::string& path : refused) {
    Status status = deleteProjectFolder(documents(), path);
    ASSERT_FALSE(status.ok()) << path;
    EXPECT_EQ(status.error().displayText(),
              "Filesystem error: Refusing to delete a project outside the managed Projects folder")
        << path;
  }
  EXPECT_TRUE(fs::exists(root() / "a" / "b" / "project.json"));
  EXPECT_TRUE(fs::exists(root() / "tour" / "project.json"));
  EXPECT_TRUE(fs::exists(temp_.path() / "other" / "project.json"));
  EXPECT_TRUE(fs::exists(documents() / "Orivex Studio" / "x.json"));

  // A NUL byte would cut the path short at "tour"; it names no folder at all.
  const std::string withNul = (root() / "tour").string() + std::string("\0x", 2) + "/project.json";
  // The length 2 given for "\0x" keeps the NUL and the x; without it the literal would end at the
  // NUL.
  EXPECT_EQ(deleteProjectFolder(documents(), withNul).error().displayText(), "Filesystem error: Invalid argument");
  EXPECT_EQ(deleteProjectFolder(documents(), "  ").error(), CommandError::emptyProjectPath());
  // The folder itself is a direct child, but its path does not end in .json, so a different error
  // answers.
  EXPECT_EQ(deleteProjectFolder(documents(), (root() / "tour").string()).error(), CommandError::notJsonProjectFile());
  EXPECT_TRUE(fs::exists(root() / "tour" / "project.json"));
}

}  // namespace
}  // namespace orivex::store
