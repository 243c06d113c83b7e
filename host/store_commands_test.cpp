// The store's commands through the command table: which project folders the
// session may read from, and what read_project_asset reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/commands.h"
#include "store/base64.h"
#include "store/test_support_posix.h"

namespace orivex {
namespace {

namespace fs = std::filesystem;
using store::testing::TempDir;
using store::testing::writeFile;

class StoreCommands : public ::testing::Test {
 protected:
  StoreCommands() {
    environment_.documentsDir = temp_.path() / "Documents";
    table_ = makeCommandTable(environment_);
  }

  CommandOutcome call(const std::string& name, const Json& args) const { return table_.invoke(name, args); }
  std::string projectFile(const std::string& folder) const { return (temp_.path() / folder / "project.json").string(); }
  // The outcome of reading a file of a project, as one text.
  std::string readAsset(const std::string& folder, const std::string& relativePath) const {
    const CommandOutcome read =
        call("read_project_asset", {{"request", {{"projectPath", projectFile(folder)}, {"relativePath", relativePath}}}});
    return read.ok() ? "bytes " + store::decodeBase64(read.result["base64Contents"].get<std::string>()).value()
                     : read.errorText;
  }

  TempDir temp_;
  HostEnvironment environment_;  // the process-wide readable folders, as in the studio
  CommandTable table_;
};

// A folder is added only once a load, save, import or create in it has
// succeeded: a failed call widens nothing.
TEST_F(StoreCommands, AFolderBecomesReadableOnlyAfterTheCommandSucceeded) {
  struct Case {
    const char* folder;
    const char* command;
    Json args;
    bool succeeds;
  };
  fs::create_directories(temp_.path() / "save-fails" / "project.json");  // a folder where the file should be
  writeFile(temp_.path() / "save-works" / "readme.txt", "x");
  writeFile(temp_.path() / "load-works" / "project.json", "{}");
  const Case cases[] = {
      {"save-fails", "save_project_file", {{"request", {{"path", projectFile("save-fails")}, {"contents", "{}"}}}}, false},
      {"load-missing", "load_project_file", {{"path", projectFile("load-missing")}}, false},
      {"import-bad", "save_imported_asset",
       {{"request", {{"projectPath", projectFile("import-bad")}, {"fileName", "a.jpg"}, {"base64Contents", "e"}}}}, false},
      {"save-works", "save_project_file", {{"request", {{"path", projectFile("save-works")}, {"contents", "{}"}}}}, true},
      {"load-works", "load_project_file", {{"path", projectFile("load-works")}}, true},
      {"import-works", "save_imported_asset",
       {{"request", {{"projectPath", projectFile("import-works")}, {"fileName", "a.jpg"}, {"base64Contents", "eA=="}}}},
       true},
  };
  for (const Case& c : cases) {
    writeFile(temp_.path() / c.folder / "readme.txt", "x");
    const CommandOutcome outcome = call(c.command, c.args);
    EXPECT_EQ(outcome.ok(), c.succeeds) << c.folder << ": " << outcome.errorText;
    EXPECT_EQ(readableFolders().allows(temp_.path() / c.folder / "readme.txt"), c.succeeds) << c.folder;
  }

  const CommandOutcome created = call("create_project_folder", {{"name", "New Tour"}});
  ASSERT_TRUE(created.ok()) << created.errorText;
  const fs::path newFolder = fs::path(created.result.get<std::string>()).parent_path();
  writeFile(newFolder / "readme.txt", "x");
  EXPECT_TRUE(readableFolders().allows(newFolder / "readme.txt"));
}

// read_project_asset reads regular files below a project folder the session
// has opened, never through a link leading out of it, and never blocks.
TEST_F(StoreCommands, ReadProjectAssetReadsOnlyBelowFoldersOpenedInThisSession) {
  writeFile(temp_.path() / "tour" / "project.json", "{}");
  writeFile(temp_.path() / "tour" / "assets" / "pic.jpg", "picture");
  writeFile(temp_.path() / "secret" / "id_ed25519", "private key");
  fs::create_symlink(temp_.path() / "secret" / "id_ed25519", temp_.path() / "tour" / "assets" / "escape.jpg");
  fs::create_symlink(temp_.path() / "secret", temp_.path() / "tour" / "linked-folder");
  fs::create_symlink("pic.jpg", temp_.path() / "tour" / "assets" / "alias.jpg");
  ASSERT_EQ(::mkfifo((temp_.path() / "tour" / "assets" / "fifo.jpg").c_str(), 0600), 0);
  writeFile(temp_.path() / "unopened" / "project.json", "{}");
  writeFile(temp_.path() / "unopened" / "assets" / "pic.jpg", "picture");

  const std::string refusal = "Filesystem error: Refusing to read outside the project folders opened in this session";
  EXPECT_EQ(readAsset("tour", "assets/pic.jpg"), refusal);  // not opened yet
  ASSERT_TRUE(call("load_project_file", {{"path", projectFile("tour")}}).ok());

  const std::pair<std::string, std::string> cases[] = {
      {"assets/pic.jpg", "bytes picture"},
      {"assets/alias.jpg", "bytes picture"},  // a link that stays inside the folder
      {"assets/escape.jpg", refusal},
      {"linked-folder/id_ed25519", refusal},
      {"assets/fifo.jpg", "Filesystem error: Not a regular file"},
      {"assets/missing.jpg", "Filesystem error: No such file or directory"},
  };
  for (const auto& [relativePath, expected] : cases) {
    const std::optional<std::string> outcome =
        store::testing::finishesWithAlarm([&, path = relativePath] { return readAsset("tour", path); });
    ASSERT_TRUE(outcome.has_value()) << relativePath << " did not finish";
    EXPECT_EQ(*outcome, expected) << relativePath;
  }
  EXPECT_EQ(readAsset("unopened", "assets/pic.jpg"), refusal);
  // A NUL byte would cut the path short at the opened folder's name.
  EXPECT_EQ(readAsset(std::string("tour\0x", 6), "assets/pic.jpg"), "Filesystem error: Invalid argument");
}

}  // namespace
}  // namespace orivex
