#include "store/project_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/readable_folders.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Names in a folder that are not the given ones (left-over temporary files).
std::vector<std::string> strayFiles(const fs::path& folder, std::initializer_list<std::string> expected) {
  std::vector<std::string> stray;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
  }
  return stray;
}

TEST(SaveProjectFile, CreatesMissingFoldersAndAnswersThePathUnchanged) {
  TempDir temp;
  const std::string path = (temp.path() / "Tours" / "new" / "project.JSON").string();
  const std::string contents = "{\n  \"name\": \"Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x8F\xA0\"\r\n}";
  Result<ProjectFile> saved = saveProjectFile({path, contents});
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_EQ(saved.value().path, path);
  EXPECT_EQ(saved.value().contents, contents);
  EXPECT_EQ(readFile(path), contents);  // bytes unchanged: no BOM, no line-ending conversion

  Result<ProjectFile> loaded = loadProjectFile(path);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().path, path);
  EXPECT_EQ(loaded.value().contents, contents);
  EXPECT_TRUE(strayFiles(temp.path() / "Tours" / "new", {"project.JSON"}).empty());
}

TEST(SaveProjectFile, AddsTheProjectFolderToTheReadableFolders) {
  TempDir temp;
  writeFile(temp.path() / "tour" / "assets" / "pic.jpg", "x");
  EXPECT_FALSE(readableFolders().allows(temp.path() / "tour" / "assets" / "pic.jpg"));
  ASSERT_TRUE(saveProjectFile({(temp.path() / "tour" / "project.json").string(), "{}"}).ok());
  EXPECT_TRUE(readableFolders().allows(temp.path() / "tour" / "assets" / "pic.jpg"));

  writeFile(temp.path() / "loaded" / "project.json", "{}");
  writeFile(temp.path() / "loaded" / "a.png", "x");
  ASSERT_TRUE(loadProjectFile((temp.path() / "loaded" / "project.json").string()).ok());
  EXPECT_TRUE(readableFolders().allows(temp.path() / "loaded" / "a.png"));
}

TEST(SaveProjectFile, ReplacesAnExistingFileKeepingItsPermissions) {
  TempDir temp;
  const fs::path path = temp.path() / "project.json";
  writeFile(path, std::string(100000, 'o'));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(saveProjectFile({path.string(), "{\"new\":true}"}).ok());
  EXPECT_EQ(readFile(path), "{\"new\":true}");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(strayFiles(temp.path(), {"project.json"}).empty());
}

TEST(SaveProjectFile, KeepsLeadingBlanksAndRefusesTrailingOnes) {
  TempDir temp;
  const fs::path previous = fs::current_path();
  fs::current_path(temp.path());
  Result<ProjectFile> saved = saveProjectFile({"  tour/project.json", "{}"});
  fs::current_path(previous);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().path, "  tour/project.json");
  EXPECT_TRUE(fs::exists(temp.path() / "  tour" / "project.json"));

  EXPECT_EQ(saveProjectFile({(temp.path() / "project.json ").string(), "{}"}).error(), CommandError::notJsonProjectFile());
  EXPECT_EQ(saveProjectFile({" \t", "{}"}).error(), CommandError::emptyProjectPath());
  EXPECT_EQ(saveProjectFile({(temp.path() / "notes.txt").string(), "{}"}).error(), CommandError::notJsonProjectFile());
  EXPECT_FALSE(fs::exists(temp.path() / "project.json "));
}

TEST(SaveProjectFile, FailuresAreFilesystemErrorsAndLeaveNothingBehind) {
  TempDir temp;
  fs::create_directories(temp.path() / "folder.json");
  Result<ProjectFile> intoFolder = saveProjectFile({(temp.path() / "folder.json").string(), "{}"});
  ASSERT_FALSE(intoFolder.ok());
  EXPECT_EQ(intoFolder.error().displayText(), "Filesystem error: Is a directory");

  writeFile(temp.path() / "file", "x");
  Result<ProjectFile> belowFile = saveProjectFile({(temp.path() / "file" / "sub" / "project.json").string(), "{}"});
  ASSERT_FALSE(belowFile.ok());
  EXPECT_EQ(belowFile.error().kind(), CommandError::Kind::Filesystem);

  Result<ProjectFile> nul = saveProjectFile({(temp.path() / "a").string() + std::string("\0/x.json", 8), "{}"});
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().displayText(), "Filesystem error: Invalid argument");
  EXPECT_TRUE(strayFiles(temp.path(), {"folder.json", "file"}).empty());
}

// A write that fails part-way (here: the file size limit) answers the
// system's message, leaves the earlier contents whole and removes the
// temporary file.
TEST(SaveProjectFile, AFailedWriteKeepsTheOldContents) {
  TempDir temp;
  const fs::path path = temp.path() / "project.json";
  const std::string old = "{\"version\":\"old\"}";
  writeFile(path, old);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Result<ProjectFile> saved = saveProjectFile({path.string(), std::string(1 << 20, 'n')});
    ::_exit(!saved.ok() && saved.error().displayText() == "Filesystem error: File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(path), old);
  EXPECT_TRUE(strayFiles(temp.path(), {"project.json"}).empty());
}

TEST(LoadProjectFile, ReadsUtf8TextOnly) {
  TempDir temp;
  writeFile(temp.path() / "text.json", "not json at all \xE2\x9C\x93");
  Result<ProjectFile> text = loadProjectFile((temp.path() / "text.json").string());
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().contents, "not json at all \xE2\x9C\x93");

  writeFile(temp.path() / "latin1.json", "{\"name\":\"caf\xE9\"}");
  fs::create_directories(temp.path() / "dir.json");
  const std::pair<fs::path, std::string> failures[] = {
      {temp.path() / "latin1.json", "Filesystem error: stream did not contain valid UTF-8"},
      {temp.path() / "missing.json", "Filesystem error: No such file or directory"},
      {temp.path() / "dir.json", "Filesystem error: Is a directory"},
  };
  for (const auto& [path, message] : failures) {
    Result<ProjectFile> loaded = loadProjectFile(path.string());
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error().displayText(), message);
  }
  EXPECT_EQ(loadProjectFile("").error(), CommandError::emptyProjectPath());
  EXPECT_EQ(loadProjectFile((temp.path() / ".json").string()).error(), CommandError::notJsonProjectFile());
}

TEST(DeleteRecoveryFile, DeletesSnapshotsOnly) {
  TempDir temp;
  writeFile(temp.path() / "project.json", "{}");
  writeFile(temp.path() / "Project.Recovery.JSON", "{}");
  writeFile(temp.path() / ".recovery.json", "{}");
  writeFile(temp.path() / "x.recovery", "{}");
  writeFile(temp.path() / "\xFF.recovery.json", "{}");

  const std::string refusal = "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way";
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "project.json").string()).error().displayText(), refusal);
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "recovery.json").string()).error().displayText(), refusal);
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "\xFF.recovery.json").string()).error().displayText(), refusal);
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "x.recovery").string()).error(), CommandError::notJsonProjectFile());
  EXPECT_TRUE(fs::exists(temp.path() / "project.json"));
  EXPECT_TRUE(fs::exists(temp.path() / "x.recovery"));
  EXPECT_TRUE(fs::exists(temp.path() / "\xFF.recovery.json"));

  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "Project.Recovery.JSON").string()).ok());
  EXPECT_FALSE(fs::exists(temp.path() / "Project.Recovery.JSON"));
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / ".recovery.json").string()).ok());
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "Project.Recovery.JSON").string()).ok());  // already gone
  EXPECT_TRUE(deleteRecoveryFile((temp.path() / "no-folder" / "a.recovery.json").string()).ok());

  fs::create_directories(temp.path() / "dir.recovery.json");
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "dir.recovery.json").string()).error().displayText(),
            "Filesystem error: Is a directory");
  EXPECT_TRUE(fs::is_directory(temp.path() / "dir.recovery.json"));
}

}  // namespace
}  // namespace orivex::store
