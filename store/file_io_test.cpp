/*
 * Runs an in-place write against six kinds of target and compares each outcome with a table. An
 * entry expects either the word "written" or the exact error text, so success and refusal go
 * through one loop. The targets are set up first, and what the links point at is checked only
 * after the loop.
 */
#include "store/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/test_support_posix.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// An in-place write (export files) replaces a link as the last component and
// refuses a FIFO or folder, without blocking; the link's target is untouched.
TEST(WriteFileInPlace, ReplacesLinksAndRefusesSpecialFiles) {
  TempDir temp;
  const fs::path outside = temp.path() / "outside.txt";
  writeFile(outside, "the author's own file");
  // Longer than the "new" written later, so bytes left over from the old text would fail the
  // comparison.
  writeFile(temp.path() / "regular.html", "a longer earlier text");
  fs::create_symlink(outside, temp.path() / "link.html");
  fs::create_symlink(temp.path() / "nowhere.txt", temp.path() / "dangling.html");
  ASSERT_EQ(::mkfifo((temp.path() / "fifo.html").c_str(), 0600), 0);
  fs::create_directories(temp.path() / "folder.html");

  const std::pair<const char*, const char*> cases[] = {
      {"regular.html", "written"},
      {"link.html", "written"},
      {"dangling.html", "written"},
      {"new.html", "written"},
      {"fifo.html", "Filesystem error: Not a regular file"},
      {"folder.html", "Filesystem error: Is a directory"},
  };
  for (const auto& [name, expected] : cases) {
    const fs::path target = temp.path() / name;
    // Opening a FIFO for writing can block until a reader appears; an empty outcome means the
    // write hung.
    const std::optional<std::string> outcome = testing::finishesWithAlarm([&] {
      Status written = writeFileInPlace(target, "new");
      return written ? std::string("written") : written.error().displayText();
    });
    ASSERT_TRUE(outcome.has_value()) << name << " did not finish";
    EXPECT_EQ(*outcome, expected) << name;
    if (*outcome == "written") {
      EXPECT_FALSE(fs::is_symlink(target)) << name;
      EXPECT_EQ(readFile(target), "new") << name;
    }
  }
  EXPECT_EQ(readFile(outside), "the author's own file");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(fs::exists(temp.path() / "nowhere.txt"));
}

}  // namespace
}  // namespace orivex::store
