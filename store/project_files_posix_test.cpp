// Project file cases that need POSIX facilities: permission bits, file size limits of a child
// process, links, FIFOs and devices.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "store/project_files.h"
#include "store/test_support_posix.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::strayFiles;
using testing::TempDir;
using testing::writeFile;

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

TEST(LoadProjectFile, AMissingFileFailsWithTheSystemMessage) {
  TempDir temp;
  EXPECT_EQ(loadProjectFile((temp.path() / "missing.json").string()).error().displayText(),
            "Filesystem error: No such file or directory");
}

// File names are bytes here: one that is not UTF-8 never counts as a snapshot name.
TEST(DeleteRecoveryFile, NamesThatAreNotUtf8AreNoSnapshots) {
  TempDir temp;
  writeFile(temp.path() / "\xFF.recovery.json", "{}");
  EXPECT_EQ(deleteRecoveryFile((temp.path() / "\xFF.recovery.json").string()).error().displayText(),
            "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way");
  EXPECT_TRUE(fs::exists(temp.path() / "\xFF.recovery.json"));
}

}  // namespace
}  // namespace orivex::store
