/*
 * Exercises ReadableFolders against real files in a temporary directory: which paths count as
 * inside an allowed folder, how a folder is stored before it exists, and whether calls from
 * several threads lose entries.
 */
#include "core/readable_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "store/test_support.h"

namespace orivex {
namespace {

TEST(ReadableFolders, AllowsFilesAtOrBelowAnAllowedFolderOnly) {
  store::testing::TempDir temp;
  const auto project = temp.path() / "projects" / "tour";
  std::filesystem::create_directories(project / "assets");
  std::filesystem::create_directories(temp.path() / "projects" / "tour2");
  std::ofstream(project / "assets" / "pic.jpg") << "x";
  std::ofstream(temp.path() / "projects" / "tour2" / "pic.jpg") << "x";
  std::ofstream(temp.path() / "secret.txt") << "x";

  ReadableFolders folders;
  EXPECT_FALSE(folders.allows(project / "assets" / "pic.jpg"));
  // This spelling resolves to project itself, so the next call finds it already stored.
  folders.allow(project / "." / "assets" / "..");
  folders.allow(project);  // the same folder again is kept once
  ASSERT_EQ(folders.folders().size(), 1u);
  EXPECT_EQ(folders.folders()[0], std::filesystem::canonical(project));

  EXPECT_TRUE(folders.allows(project / "assets" / "pic.jpg"));
  EXPECT_TRUE(folders.allows(project));
  // canonical() fails for a file that does not exist, so the answer is false even below an allowed
  // folder.
  EXPECT_FALSE(folders.allows(project / "assets" / "missing.jpg"));
  EXPECT_FALSE(folders.allows(project / ".." / ".." / "secret.txt"));
  EXPECT_FALSE(folders.allows(temp.path() / "projects" / "tour2" / "pic.jpg"));  // a sibling sharing the prefix

  // A link inside the folder that leads out of it is judged by its target.
  std::filesystem::create_symlink(temp.path() / "secret.txt", project / "link.txt");
  EXPECT_FALSE(folders.allows(project / "link.txt"));
}

TEST(ReadableFolders, FolderThatDoesNotExistYetIsStoredCanonically) {
  store::testing::TempDir temp;
  ReadableFolders folders;
  // Neither "later" nor "x" exists yet. Normalising "later/x/.." can leave a trailing "/", whose
  // empty last component contains() skips.
  folders.allow(temp.path() / "later" / "x" / "..");
  std::filesystem::create_directories(temp.path() / "later");
  std::ofstream(temp.path() / "later" / "a.txt") << "x";
  EXPECT_TRUE(folders.allows(temp.path() / "later" / "a.txt"));
}

TEST(ReadableFolders, IsSafeToUseFromSeveralThreads) {
  store::testing::TempDir temp;
  ReadableFolders folders;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // t * 50 + i gives each thread its own range, 0 to 49, 50 to 99 and so on, so 200 distinct
        // folders must remain at the end.
        folders.allow(temp.path() / ("f" + std::to_string(t * 50 + i)));
        (void)folders.allows(temp.path());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(folders.folders().size(), 200u);
}

TEST(ReadableFolders, ProcessWideRegistryIsOneObject) { EXPECT_EQ(&readableFolders(), &readableFolders()); }

}  // namespace
}  // namespace orivex
