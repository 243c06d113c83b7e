/*
 * Runs ReadableFolders against real temporary directories, because its answers depend on which
 * files and links exist on disk. The tests add folders with allow(), then ask allows() about files
 * inside, beside and above them, and use folders() to see what was stored. The first four tests
 * build their own object with a made-up home, while the last one uses the process-wide registry
 * and the real $HOME.
 */
#include "host/readable_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "store/test_support.h"

namespace orivex {
namespace {

namespace fs = std::filesystem;

TEST(ReadableFolders, AllowsFilesAtOrBelowAnAllowedFolderOnly) {
  store::testing::TempDir temp;
  const auto project = temp.path() / "projects" / "tour";
  fs::create_directories(project / "assets");
  fs::create_directories(temp.path() / "projects" / "tour2");
  std::ofstream(project / "assets" / "pic.jpg") << "x";
  std::ofstream(temp.path() / "projects" / "tour2" / "pic.jpg") << "x";
  std::ofstream(temp.path() / "secret.txt") << "x";

  // The home given here does not exist on disk. It is still resolved as far as the path goes, so
  // temp itself would be refused as its ancestor while projects/tour is acceptable.
  ReadableFolders folders(temp.path() / "home");
  EXPECT_FALSE(folders.allows(project / "assets" / "pic.jpg"));
  // The detour through "." and "assets/.." resolves to the project folder, so the next call finds
  // it already stored.
  EXPECT_TRUE(folders.allow(project / "." / "assets" / ".."));
  EXPECT_TRUE(folders.allow(project));  // the same folder again is kept once
  ASSERT_EQ(folders.folders().size(), 1u);
  EXPECT_EQ(folders.folders()[0], fs::canonical(project));

  EXPECT_TRUE(folders.allows(project / "assets" / "pic.jpg"));
  EXPECT_TRUE(folders.allows(project));
  EXPECT_FALSE(folders.allows(project / "assets" / "missing.jpg"));
  // The two ".." steps lead to temp/secret.txt, which exists, so the refusal comes from the
  // location and not from a missing file.
  EXPECT_FALSE(folders.allows(project / ".." / ".." / "secret.txt"));
  EXPECT_FALSE(folders.allows(temp.path() / "projects" / "tour2" / "pic.jpg"));  // a sibling sharing the prefix

  // A link inside the folder that leads out of it is judged by its target.
  fs::create_symlink(temp.path() / "secret.txt", project / "link.txt");
  EXPECT_FALSE(folders.allows(project / "link.txt"));
}

// A project path at the top of the disk or of the home folder would open
// everything below it: such folders are refused, however they are written.
TEST(ReadableFolders, NeverAddsTheDiskTheHomeFolderOrItsAncestors) {
  store::testing::TempDir temp;
  const fs::path home = temp.path() / "users" / "ann";
  fs::create_directories(home / "Documents" / "tour");
  fs::create_directories(temp.path() / "users" / "bob");
  fs::create_symlink(home, temp.path() / "link-to-home");
  fs::create_symlink(temp.path() / "users", home / "Documents" / "up");
  std::ofstream(home / ".bashrc") << "x";

  ReadableFolders folders(home);
  // Different spellings of the home folder and its ancestors, some through links. The entry ending
  // in a slash has an empty last component, and the empty path cannot be resolved.
  const fs::path refused[] = {
      "/",
      home,
      home / "",
      home / ".",
      home / "Documents" / "..",
      temp.path() / "users",
      temp.path(),
      temp.path() / "link-to-home",
      home / "Documents" / "up",
      fs::path("//"),
      fs::path(),
  };
  for (const fs::path& folder : refused) EXPECT_FALSE(folders.allow(folder)) << folder;
  EXPECT_TRUE(folders.folders().empty());
  EXPECT_FALSE(folders.allows(home / ".bashrc"));

  // One folder below home, one that does not exist yet and one beside home: none of them contains
  // home.
  const fs::path accepted[] = {home / "Documents" / "tour", home / "Documents" / "new", temp.path() / "users" / "bob"};
  for (const fs::path& folder : accepted) EXPECT_TRUE(folders.allow(folder)) << folder;
  EXPECT_EQ(folders.folders().size(), 3u);
  EXPECT_FALSE(folders.allows(home / ".bashrc"));
}

TEST(ReadableFolders, FolderThatDoesNotExistYetIsStoredCanonically) {
  store::testing::TempDir temp;
  ReadableFolders folders(temp.path() / "home");
  // Nothing called "later" exists at this point, so "later/x/.." has to be reduced to "later"
  // without help from the disk.
  folders.allow(temp.path() / "later" / "x" / "..");
  fs::create_directories(temp.path() / "later");
  std::ofstream(temp.path() / "later" / "a.txt") << "x";
  EXPECT_TRUE(folders.allows(temp.path() / "later" / "a.txt"));
}

TEST(ReadableFolders, IsSafeToUseFromSeveralThreads) {
  store::testing::TempDir temp;
  ReadableFolders folders(temp.path() / "home");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // t * 50 + i runs from 0 to 199 without repeats (t = 3, i = 49 gives 199), so a lost
        // insertion would show in the final count.
        folders.allow(temp.path() / ("f" + std::to_string(t * 50 + i)));
        (void)folders.allows(temp.path());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(folders.folders().size(), 200u);
}

// The process-wide registry protects the home folder named by $HOME.
TEST(ReadableFolders, ProcessWideRegistryIsOneObjectGuardingTheHomeFolder) {
  EXPECT_EQ(&readableFolders(), &readableFolders());
  EXPECT_FALSE(readableFolders().allow("/"));
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_FALSE(readableFolders().allow(home));
    EXPECT_FALSE(readableFolders().allow(fs::path(home) / ".."));
  }
}

}  // namespace
}  // namespace orivex
