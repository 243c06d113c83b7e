#include "store/project_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

  writeFile(temp.path() / "loaded" / "project.json", "{}");
  auto loaded = loadProjectFile((temp.path() / "loaded" / "project.json").string());
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().folder, temp.path() / "loaded");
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
  auto saved = saveProjectFile({"  tour/project.json", "{}"});
  fs::current_path(previous);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().record.path, "  tour/project.json");
  EXPECT_TRUE(fs::exists(temp.path() / "  tour" / "project.json"));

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

  writeFile(temp.path() / "file", "x");
  auto belowFile = saveProjectFile({(temp.path() / "file" / "sub" / "project.json").string(), "{}"});
  ASSERT_FALSE(belowFile.ok());
  EXPECT_EQ(belowFile.error().kind(), CommandError::Kind::Filesystem);

  auto nul = saveProjectFile({(temp.path() / "a").string() + std::string("\0/x.json", 8), "{}"});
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
    auto saved = saveProjectFile({path.string(), std::string(1 << 20, 'n')});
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
  auto text = loadProjectFile((temp.path() / "text.json").string());
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().record.contents, "not json at all \xE2\x9C\x93");

  writeFile(temp.path() / "latin1.json", "{\"name\":\"caf\xE9\"}");
  fs::create_directories(temp.path() / "dir.json");
  const std::pair<fs::path, std::string> failures[] = {
      {temp.path() / "latin1.json", "Filesystem error: stream did not contain valid UTF-8"},
      {temp.path() / "missing.json", "Filesystem error: No such file or directory"},
      {temp.path() / "dir.json", "Filesystem error: Is a directory"},
  };
  for (const auto& [path, message] : failures) {
    auto loaded = loadProjectFile(path.string());
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error().displayText(), message);
  }
  EXPECT_EQ(loadProjectFile("").error(), CommandError::emptyProjectPath());
  EXPECT_EQ(loadProjectFile((temp.path() / ".json").string()).error(), CommandError::notJsonProjectFile());
}

// A project file or snapshot that is a FIFO, a device, a link or larger than
// the limit is refused with a clear text, without blocking or filling memory.
TEST(LoadProjectFile, ReadsOnlyRegularFilesOfASaneSize) {
  TempDir temp;
  writeFile(temp.path() / "outside" / "secret.json", "{\"secret\":1}");
  ASSERT_EQ(::mkfifo((temp.path() / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", temp.path() / "zero.json");
  fs::create_symlink(temp.path() / "outside" / "secret.json", temp.path() / "project.recovery.json");
  writeFile(temp.path() / "huge.json", "{}");
  fs::resize_file(temp.path() / "huge.json", kMaxProjectFileBytes + 1);

  const std::pair<const char*, const char*> cases[] = {
      {"fifo.json", "Filesystem error: Not a regular file"},
      {"zero.json", "Filesystem error: Not a regular file"},
      {"project.recovery.json", "Filesystem error: Not a regular file"},
      {"huge.json", "Filesystem error: The file is larger than 256 MiB"},
  };
  for (const auto& [name, expected] : cases) {
    const std::optional<std::string> outcome = testing::finishesWithAlarm([&] {
      auto loaded = loadProjectFile((temp.path() / name).string());
      return loaded ? "loaded " + std::to_string(loaded.value().record.contents.size()) + " bytes"
                    : loaded.error().displayText();
    });
    ASSERT_TRUE(outcome.has_value()) << name << " did not finish";
    EXPECT_EQ(*outcome, expected) << name;
  }
}

// Project files and snapshots in a folder from others may be links planted to
// lead to the author's files: a save replaces the link and leaves its target alone.
TEST(SaveProjectFile, ReplacesALinkInsteadOfWritingThroughIt) {
  TempDir temp;
  const fs::path outside = temp.path() / "outside" / "notes.txt";
  writeFile(outside, "the author's own file");
  ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);
  const fs::path project = temp.path() / "tour";
  fs::create_directories(project);
  for (const char* name : {"project.json", "project.recovery.json"}) {
    fs::create_symlink(outside, project / name);
    auto saved = saveProjectFile({(project / name).string(), "{\"saved\":true}"});
    ASSERT_TRUE(saved.ok()) << name << ": " << saved.error().displayText();
    EXPECT_FALSE(fs::is_symlink(project / name)) << name;
    EXPECT_EQ(readFile(project / name), "{\"saved\":true}") << name;
  }
  EXPECT_EQ(readFile(outside), "the author's own file");
  struct stat info {};
  ASSERT_EQ(::stat(outside.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(strayFiles(project, {"project.json", "project.recovery.json"}).empty());

  // A FIFO where the file should be is refused at once.
  ASSERT_EQ(::mkfifo((project / "fifo.json").c_str(), 0600), 0);
  const std::optional<std::string> fifo = testing::finishesWithAlarm([&] {
    auto saved = saveProjectFile({(project / "fifo.json").string(), "{}"});
    return saved ? std::string("saved") : saved.error().displayText();
  });
  ASSERT_TRUE(fifo.has_value()) << "the save did not finish";
  EXPECT_EQ(*fifo, "Filesystem error: Not a regular file");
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
