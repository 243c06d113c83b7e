/*
 * Tests the archive path rule, the package walk and the ZIP writer on real files in a temporary
 * folder. The fixture builds the same package tree for each of its tests and holds one expected
 * entry order, which both the walk and the written archives must match. Written archives are read
 * back with libzip, unzip and Python, so the writer is not judged by its own code. The last of
 * these readers need unzip and python3 to be found by the shell.
 */
#include "export/zip_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <random>

#include "export/test_support.h"

namespace orivex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

TEST(ArchivePathFor, SitsBesideThePackageFolder) {
  // A trailing "/" or "/." is not taken for a name, so both still give "Lobby Tour.zip". "/" and
  // ".." offer no name, and the path is not collapsed on the way: "/out/a/.." gives
  // "/out/a/../tour.zip".
  const std::pair<std::string, std::string> cases[] = {
      {"/out/Lobby Tour", "/out/Lobby Tour.zip"},
      {"/out/Lobby Tour/", "/out/Lobby Tour.zip"},
      {"/out/Lobby Tour/.", "/out/Lobby Tour.zip"},
      {"Lobby", "Lobby.zip"},
      {"/", "/tour.zip"},
      {"/out/a/..", "/out/a/../tour.zip"},
      {"/out/\xFF\xFE", "/out/\xFF\xFE/tour.zip"},
  };
  for (const auto& [package, archive] : cases) EXPECT_EQ(archivePathFor(package).string(), archive) << package;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(package / "index.html", "<!doctype html>");
    writeFile(package / "project.json", "{}");
    // "Z" is byte 0x5A and "i" is 0x69, so byte order puts this file before index.html; a sort
    // that ignores case would put it last.
    writeFile(package / "Zebra.txt", "upper case first");
    // Random bytes hardly shrink under Deflate, while the 50000 equal bytes of A.png shrink to
    // very little, so both extremes go through the writer.
    writeFile(package / "assets" / "b.jpg", randomBytes(70000));
    writeFile(package / "assets" / "A.png", std::string(50000, 'x'));
    writeFile(package / "ai-bot-plugin" / "readme.md", "# plug-in");
    writeFile(package / "ai-bot-plugin" / "src" / "config.js", "export default {};");
    // An empty file with a non-ASCII name must still become an entry, stored under exactly these
    // bytes.
    writeFile(package / "assets" / "caf\xC3\xA9.jpg", "");
    fs::create_directories(package / "empty-folder");
    writeFile(temp.path() / "outside.txt", "outside");
    fs::create_symlink(temp.path() / "outside.txt", package / "link.txt");
    // The target holds the package itself, so a walk that followed this link would come back to
    // where it started.
    fs::create_directory_symlink(temp.path(), package / "link-dir");
  }

  static std::string randomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on every run; the cast below keeps the low eight bits of
    // each number.
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }

  // Must stay the first member: package and archive are initialised from it, and members are
  // initialised in declaration order.
  testing::TempDir temp;
  fs::path package = temp.path() / "package";
  fs::path archive = temp.path() / "package.zip";
  // The root's own files come first. Its folders are pushed as ai-bot-plugin, assets, empty-folder
  // and popped from the end: empty-folder adds nothing, then assets, then ai-bot-plugin, whose src
  // folder follows its readme.md.
  const std::vector<std::string> expectedOrder = {
      "Zebra.txt",  "index.html",   "project.json",          "assets/A.png", "assets/b.jpg", "assets/caf\xC3\xA9.jpg",
      "ai-bot-plugin/readme.md", "ai-bot-plugin/src/config.js"};
};

TEST_F(ArchiveTest, WalksFilesBeforeSubFoldersAndSubFoldersInReverse) {
  Result<std::vector<std::string>> entries = packageEntries(package);
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries.value(), expectedOrder);
}

TEST_F(ArchiveTest, LeavesOutTheArchiveItselfWhenItLiesInside) {
  writeFile(package / "tour.zip", "an old archive");
  Result<std::vector<std::string>> entries = packageEntries(package, package / "tour.zip");
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries.value(), expectedOrder);
}

TEST_F(ArchiveTest, EntriesAreDeflatedDatedAndReadableByLibzip) {
  // Starts with a file that is no archive at the target path, so the test also covers replacement.
  writeFile(archive, "an old file to replace");
  ASSERT_TRUE(writePackageArchive(package, archive).ok());

  int error = 0;
  // ZIP_CHECKCONS makes libzip run extra consistency checks and refuse the archive at opening if
  // they fail.
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(zip, nullptr) << error;
  ASSERT_EQ(zip_get_num_entries(zip, 0), static_cast<zip_int64_t>(expectedOrder.size()));
  for (zip_uint64_t i = 0; i < expectedOrder.size(); ++i) {
    const std::string& name = expectedOrder[i];
    // The raw flag returns the stored name bytes unconverted, so the accented name is compared
    // byte for byte.
    EXPECT_EQ(std::string(zip_get_name(zip, i, ZIP_FL_ENC_RAW)), name);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(zip, i, 0, &stat), 0);
    EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << name;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    ASSERT_EQ(zip_file_get_external_attributes(zip, i, 0, &system, &attributes), 0);
    EXPECT_EQ(system, ZIP_OPSYS_UNIX);
    // The upper 16 bits carry the Unix mode: 0x81A4 is octal 100644, a regular file with mode
    // 0644.
    EXPECT_EQ(attributes >> 16, 0x81A4u) << name;
    const std::string expected = readFile(package / name);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(zip_fread(file, bytes.data(), bytes.size()), static_cast<zip_int64_t>(expected.size()));
    zip_fclose(file);
    EXPECT_EQ(bytes, expected) << name;
  }
  zip_close(zip);
}

// The same archive through Info-ZIP's tester and Python's zipfile module.
TEST_F(ArchiveTest, OtherReadersAgree) {
  ASSERT_TRUE(writePackageArchive(package, archive).ok());
  EXPECT_EQ(std::system(("unzip -tq '" + archive.string() + "' > /dev/null").c_str()), 0);
  const fs::path script = temp.path() / "check.py";
  writeFile(script, R"(import os, sys, zipfile
archive, package = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None
    names = []
    for info in z.infolist():
        names.append(info.filename)
        assert not info.is_dir(), info.filename
        assert info.compress_type == zipfile.ZIP_DEFLATED, info.filename
        assert info.flag_bits & 6 == 0, info.flag_bits
        assert info.date_time == (1980, 1, 1, 0, 0, 0), info.date_time
        assert info.external_attr >> 16 == 0o100644, oct(info.external_attr >> 16)
        assert info.create_system == 3, info.create_system
        with open(os.path.join(package, info.filename), 'rb') as f:
            assert z.read(info) == f.read(), info.filename
    print('\n'.join(names))
)");
  const fs::path listing = temp.path() / "names.txt";
  const std::string command = "python3 '" + script.string() + "' '" + archive.string() + "' '" + package.string() +
                              "' > '" + listing.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Python's print ends its output with a newline, so the last name is followed by one too, just
  // as this loop builds it.
  std::string expectedListing;
  for (const std::string& name : expectedOrder) expectedListing += name + "\n";
  EXPECT_EQ(readFile(listing), expectedListing);
}

TEST_F(ArchiveTest, AnUnwritableArchivePlaceIsAFilesystemError) {
  // The parent folder does not exist, and the writer is expected to fail rather than create it.
  // The second call has a good target but no package folder to read.
  Status status = writePackageArchive(package, temp.path() / "missing-folder" / "x.zip");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CommandError::Kind::Filesystem);
  EXPECT_EQ(writePackageArchive(temp.path() / "missing-package", archive).error().kind(),
            CommandError::Kind::Filesystem);
}

}  // namespace
}  // namespace orivex::exporter
