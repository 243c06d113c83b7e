/*
 * Runs saves, loads and snapshot deletions against real files in a temporary folder for each test.
 * Results are checked both through the returned record or error and by looking at the disk, so
 * that a refusal must also leave existing files alone. Error texts are compared literally in many
 * places, which makes their wording part of what the tests pin down.
 */
#include "store/project_files.h"

#include <gtest/gtest.h>

#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::strayFiles;
using testing::TempDir;
using testing::writeFile;

TEST(SaveProjectFile, CreatesMissingFoldersAndAnswersThePathUnchanged) {
  TempDir temp;
  const std::string path = (temp.path() / "Tours" / "new" / "project.JSON").string();
  // Mixes a bare LF with a CRLF, and two-, three- and four-byte UTF-8 sequences, so a conversion
  // of either kind would change the bytes.
  const std::string contents = "{\n  \"name\": \"Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8F\xA0\"\r\n}";
  auto saved = saveProjectFile({path, contents});
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_EQ(saved.value().record.path, path);
  EXPECT_EQ(saved.value().record.contents, contents);
  EXPECT_EQ(readFile(path), contents);  // bytes unchanged: no BOM, no line-ending conversion

  auto loaded = loadProjectFile(path);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().record.path, path);
  EXPECT_EQ(loaded.value().record.contents, contents);
  EXPECT_TRUE(strayFiles(temp.path() / "Tours" / "new", {"project.JSON"}).empty());
}

// The folder travels with the result; the command layer decides what to do with it.
TEST(SaveProjectFile, SaveAndLoadAnswerTheProjectFolder) {
  TempDir temp;
  auto saved = saveProjectFile({(temp.path() / "tour" / "project.json").string(), "{}"});
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().folder, temp.path() / "tour");

  // Written directly instead of saved, so the folder checked below comes from the load alone.
  writeFile(temp.path() / "loaded" / "project.json", "{}");
  auto loaded = loadProjectFile((temp.path() / "loaded" / "project.json").string());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().folder, temp.path() / "loaded");
}

TEST(SaveProjectFile, KeepsLeadingBlanksAndRefusesTrailingOnes) {
  TempDir temp;
  // The blanks must open the whole path, which needs a relative path and therefore a changed
  // working directory. It is restored before the first ASSERT, because a failing ASSERT leaves the
  // test at once and would strand later tests in the temporary folder.
  const fs::path previous = fs::current_path();
  fs::current_path(temp.path());
  auto saved = saveProjectFile({"  tour/project.json", "{}"});
  fs::current_path(previous);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().record.path, "  tour/project.json");
  EXPECT_TRUE(fs::exists(temp.path() / "  tour" / "project.json"));

  // The trailing blank belongs to the name, which then no longer ends in .json. A path of nothing
  // but blanks counts as empty instead.
  EXPECT_EQ(saveProjectFile({(temp.path() / "project.json ").string(), "{}"}).error(), CommandError::notJsonProjectFile());
  EXPECT_EQ(saveProjectFile({" \t", "{}"}).error(), CommandError::emptyProjectPath());
  EXPECT_EQ(saveProjectFile({(temp.path() / "notes.txt").string(), "{}"}).error(), CommandError::notJsonProjectFile());
  EXPECT_FALSE(fs::exists(temp.path() / "project.json "));
}

TEST(SaveProjectFile, FailuresAreFilesystemErrorsAndLeaveNothingBehind) {
  TempDir temp;
  fs::create_directories(temp.path() / "folder.json");
  auto intoFolder = saveProjectFile({(temp.path() / "folder.json").string(), "{}"});
  ASSERT_FALSE(intoFolder.ok());
  EXPECT_EQ(intoFolder.error().displayText(), "Filesystem error: Is a directory");

  // A regular file stands where a parent folder is needed, so creating "file/sub" fails before
  // anything is written.
  writeFile(temp.path() / "file", "x");
  auto belowFile = saveProjectFile({(temp.path() / "file" / "sub" / "project.json").string(), "{}"});
  ASSERT_FALSE(belowFile.ok());
  EXPECT_EQ(belowFile.error().kind(), CommandError::Kind::Filesystem);

  // The explicit length 8 keeps the NUL and the seven characters after it; without it the literal
  // would end at once. The stray file check then shows that no file or folder named "a" was left
  // by a path cut at the NUL.
  auto nul = saveProjectFile({(temp.path() / "a").string() + std::string("\0/x.json", 8), "{}"});
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().displayText(), "Filesystem error: Invalid argument");
  EXPECT_TRUE(strayFiles(temp.path(), {"folder.json", "file"}).empty());
}

TEST(LoadProjectFile, ReadsUtf8TextOnly) {
  TempDir temp;
  writeFile(temp.path() / "text.json", "not json at all \xE2\x9C\x93");
  auto text = loadProjectFile((temp.path() / "text.json").string());
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().record.contents, "not json at all \xE2\x9C\x93");

  // The byte E9 announces a three-byte UTF-8 sequence, but a quote follows, so the text is
  // invalid.
  writeFile(temp.path() / "latin1.json", "{\"name\":\"caf\xE9\"}");
  fs::create_directories(temp.path() / "dir.json");
  const std::pair<fs::path, std::string> failures[] = {
      {temp.path() / "latin1.json", "Filesystem error: stream did not contain valid UTF-8"},
      {temp.path() / "dir.json", "Filesystem error: Is a directory"},
  };
  for (const auto& [path, message] : failures) {
    auto loaded = loadProjectFile(path.string());
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error().displayText(), message);
  }
  EXPECT_EQ(loadProjectFile("").error(), CommandError::emptyProjectPath());
  // To std::filesystem a name that is only ".json" is a stem without an extension.
  EXPECT_EQ(loadProjectFile((temp.path() / ".json").string()).error(), CommandError::notJsonProjectFile());
}

TEST(DeleteRecoveryFile, DeletesSnapshotsOnly) {
  TempDir temp;
  writeFile(temp.path() / "project.json", "{}");
  writeFile(temp.path() / "Project.Recovery.JSON", "{}");
  writeFile(temp.path() / ".recovery.json", "{}");
  writeFile(temp.path() / "x.recovery", "{}");

  const std::string refusal = "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way";
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "project.json").string()).error().displayText(), refusal);
  // This file was never created: the refusal depends on the name alone. "recovery.json" has 13
  // bytes, one fewer than the suffix, so the length test turns it away.
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "recovery.json").string()).error().displayText(), refusal);
  // Path validation rejects this one before the snapshot name is looked at, hence the different
  // error.
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "x.recovery").string()).error(), CommandError::notJsonProjectFile());
  EXPECT_TRUE(fs::exists(temp.path() / "project.json"));
  EXPECT_TRUE(fs::exists(temp.path() / "x.recovery"));

  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "Project.Recovery.JSON").string()).ok());
  EXPECT_FALSE(fs::exists(temp.path() / "Project.Recovery.JSON"));
  // The shortest name accepted: the suffix is the entire name, with nothing in front.
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / ".recovery.json").string()).ok());
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "Project.Recovery.JSON").string()).ok());  // already gone
  // A missing parent folder also counts as already gone.
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "no-folder" / "a.recovery.json").string()).ok());

  // A folder can carry a snapshot name and pass the name check; the removal itself must then
  // refuse it and leave it in place.
  fs::create_directories(temp.path() / "dir.recovery.json");
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "dir.recovery.json").string()).error().displayText(),
            "Filesystem error: Is a directory");
  EXPECT_TRUE(fs::is_directory(temp.path() / "dir.recovery.json"));
}

}  // namespace
}  // namespace orivex::store
