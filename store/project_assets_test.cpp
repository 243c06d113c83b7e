/*
 * Exercises storing and reading assets on a real temporary project folder, through the helpers of
 * the ProjectAssets fixture. Three ways of importing are covered: Base64 text, a stream of pieces
 * and a copy by path; everyWay() runs the rules they share through each of them. The failure tests
 * typically store a file first, provoke the failure, then check that the earlier bytes are intact
 * and that assets/ lists no extra name, which would reveal a leftover temporary file. Large inputs
 * come from seeded generators, so a failing run can be repeated.
 */
#include "store/project_assets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "store/base64.h"
#include "store/project_assets_fixture.h"
#include "store/test_support.h"

namespace orivex::store {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST_F(ProjectAssets, StoresTheBytesUnderTheSafeName) {
  Result<SavedAsset> saved = save("Lobby 360\xC2\xB0.JPG", encodeBase64("\xFF\xD8\xFF picture"));
  ASSERT_TRUE(saved.ok()) << saved.error().displayText();
  EXPECT_EQ(saved.value().absolutePath, (assets() / "Lobby_360_.JPG").string());
  EXPECT_EQ(saved.value().relativePath, "assets/Lobby_360_.JPG");
  // Three marker bytes, a blank and the seven letters of "picture" make 11.
  EXPECT_EQ(saved.value().sizeBytes, 11u);
  EXPECT_EQ(readFile(assets() / "Lobby_360_.JPG"), "\xFF\xD8\xFF picture");
}

TEST_F(ProjectAssets, TraversalInTheNameStaysInsideTheAssetsFolder) {
  // The text "eA==" used here is the Base64 form of "x".
  for (const std::string name : {"../../evil.exe", "/etc/passwd", "C:\\x\\y.png", "..\\..\\z"}) {
    Result<SavedAsset> saved = save(name, "eA==");
    ASSERT_TRUE(saved.ok()) << name;
    EXPECT_EQ(fs::path(saved.value().absolutePath).parent_path(), assets()) << name;
  }
  // assetNames() sorts by byte value, so dots come before capitals and capitals before small
  // letters. "/etc/passwd" first becomes "_etc_passwd" and then loses its leading "_".
  EXPECT_EQ(assetNames(), (std::vector<std::string>{".._.._evil.exe", ".._.._z", "C__x_y.png", "etc_passwd"}));
  // The one entry is "tour" itself: no name managed to create something beside the project folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1);
}

TEST_F(ProjectAssets, SameStoredNameKeepsTheSecond) {
  // The blank and the "?" both become "_", so the two names meet at "a_b.png" and the later import
  // wins.
  Result<SavedAsset> first = save("a b.png", encodeBase64("first"));
  Result<SavedAsset> second = save("a?b.png", encodeBase64("second!"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value().absolutePath, second.value().absolutePath);
  EXPECT_EQ(readFile(assets() / "a_b.png"), "second!");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"a_b.png"});
}

TEST_F(ProjectAssets, EmptyContentsWriteAnEmptyFile) {
  // Both fallbacks at once: the empty name becomes "asset.bin", and an empty text is valid Base64
  // for zero bytes, so the commit still creates the file.
  Result<SavedAsset> saved = save("", "");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().relativePath, "assets/asset.bin");
  EXPECT_EQ(saved.value().sizeBytes, 0u);
  EXPECT_EQ(readFile(assets() / "asset.bin"), "");
}

// A refused text writes nothing and leaves an earlier file of that name whole,
// even when the fault lies megabytes into the text.
TEST_F(ProjectAssets, RefusedBase64WritesNothing) {
  ASSERT_TRUE(save("pic.jpg", encodeBase64("earlier")).ok());
  // 6 << 20 bytes encode to 8,388,608 characters without padding. The "*" (symbol 42) sits 100
  // characters before the end, so the fault appears only after most of the text has been good.
  std::string late = encodeBase64(std::string(6 << 20, 'x'));
  late[late.size() - 100] = '*';
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\nYmFy", "Invalid imported asset contents: Invalid symbol 10, offset 4."},
      {"Zg", "Invalid imported asset contents: Invalid padding"},
      {late, "Invalid imported asset contents: Invalid symbol 42, offset " + std::to_string(late.size() - 100) + "."},
  };
  for (const auto& [text, message] : cases) {
    Result<SavedAsset> saved = save("pic.jpg", text);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().displayText(), message);
  }
  EXPECT_EQ(readFile(assets() / "pic.jpg"), "earlier");
  // The list must hold just the one name; a temporary file left by a refused import would show up
  // here.
  EXPECT_EQ(assetNames(), std::vector<std::string>{"pic.jpg"});
}

TEST_F(ProjectAssets, LargeFilesRoundTrip) {
  std::string bytes(5 << 20, '\0');  // more than one piece of the streaming decoder
  std::mt19937 random(3);
  for (char& c : bytes) c = static_cast<char>(random());
  Result<SavedAsset> saved = save("video.mp4", encodeBase64(bytes));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().sizeBytes, bytes.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of bytes, which
  // EXPECT_EQ would do.
  EXPECT_TRUE(readFile(assets() / "video.mp4") == bytes);
  Result<ProjectAssetContents> back = read("assets/video.mp4");
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back.value().base64Contents == encodeBase64(bytes));
}

TEST_F(ProjectAssets, WriteFailuresAreFilesystemErrorsButBadTextComesFirst) {
  // The name rule leaves ".." as it is, so the target is assets/.., the project folder itself, and
  // a file cannot replace a directory.
  Result<SavedAsset> dots = save("..", "eA==");
  ASSERT_FALSE(dots.ok());
  EXPECT_EQ(dots.error().displayText(), "Filesystem error: Is a directory");
  // Two faults at once: the target is a directory and one character is no valid Base64 length. The
  // fault in the text must be the one reported.
  Result<SavedAsset> both = save("..", "e");
  ASSERT_FALSE(both.ok());
  EXPECT_EQ(both.error().displayText(), "Invalid imported asset contents: Invalid input length: 1");
  // Listing the folder works because assets/ was created before the writes failed; it has to be
  // empty.
  EXPECT_TRUE(assetNames().empty());

  EXPECT_EQ(saveImportedAsset(ImportedAssetRequest{"", "a", "eA=="}).error(), CommandError::emptyProjectPath());
  EXPECT_EQ(saveImportedAsset(ImportedAssetRequest{"/tmp/x/project.txt", "a", "eA=="}).error(),
            CommandError::notJsonProjectFile());
}

// The same size and seed give the same bytes on every run, since the output of std::mt19937 is
// fixed by the standard.
std::string randomBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Whatever pieces the reader hands over, the file holds exactly the bytes read, and progress counts
// the bytes written so far after every piece.
TEST_F(ProjectAssets, StreamedPiecesOfAnySizeMakeTheSameFile) {
  // 2,621,451 bytes: two full buffers of 1 << 20 and a shorter third piece. With pieces of 4093
  // bytes the same content takes 641 reads.
  const std::string large = randomBytes((5 << 20) / 2 + 11, 5);
  const struct {
    std::string bytes;
    std::size_t piece;
  } cases[] = {{"abc", 1}, {"", 64}, {large, 4093}, {large, 1 << 20}, {large, std::size_t{1} << 30}};
  for (const auto& [bytes, piece] : cases) {
    std::vector<std::uint64_t> written;
    Result<SavedAsset> saved = stream("video.mp4", bytes, piece, &written);
    ASSERT_TRUE(saved.ok()) << piece << ": " << saved.error().displayText();
    EXPECT_EQ(saved.value().sizeBytes, bytes.size());
    EXPECT_EQ(saved.value().relativePath, "assets/video.mp4");
    EXPECT_TRUE(readFile(assets() / "video.mp4") == bytes) << piece;
    // The number of pieces rounded up. The cap of 1 << 20 repeats kPieceSize in
    // streamImportedAsset, so the two must change together.
    ASSERT_EQ(written.size(), (bytes.size() + std::min(piece, std::size_t{1} << 20) - 1) / std::min(piece, std::size_t{1} << 20)) << piece;
    for (std::size_t i = 0; i < written.size(); ++i) {
      // Report i is a running total, not the size of a piece: for the large content in full
      // buffers the totals are 1,048,576, then 2,097,152, then 2,621,451.
      EXPECT_EQ(written[i], std::min<std::uint64_t>(bytes.size(), (i + 1) * std::min(piece, std::size_t{1} << 20)));
    }
  }
  EXPECT_EQ(assetNames(), std::vector<std::string>{"video.mp4"});
}

// A cancel, or a read that fails halfway (the page went away), keeps no partial file: an earlier
// file of that name stays whole and no temporary file is left behind.
TEST_F(ProjectAssets, CancelledOrFailedStreamsLeaveNoPartialFile) {
  ASSERT_TRUE(stream("pic.jpg", "earlier").ok());
  const std::string bytes = randomBytes(3 << 20, 7);
  // UINT64_MAX switches a fault off. 3 << 19 is 1,572,864, one and a half buffers, so the first
  // piece passes and the second, at 2,097,152, crosses the limit: progress then cancels, or the
  // third read fails. The content fills three buffers, so each fault comes before the end of the
  // file.
  const struct {
    std::string name;
    std::uint64_t cancelAfter;  // bytes written before progress answers false
    std::uint64_t failAfter;    // bytes read before the reader fails
    std::string message;
  } cases[] = {
      {"cancel at once", 0, UINT64_MAX, "Filesystem error: The import was cancelled"},
      {"cancel halfway", 3 << 19, UINT64_MAX, "Filesystem error: The import was cancelled"},
      {"read fails halfway", UINT64_MAX, 3 << 19, "Filesystem error: The connection was closed"},
  };
  for (const auto& c : cases) {
    std::size_t offset = 0;
    const ChunkReader read = [&](std::span<char> buffer) -> Result<std::size_t> {
      if (offset >= c.failAfter) return CommandError::filesystem("The connection was closed");
      const std::size_t count = std::min<std::size_t>(buffer.size(), bytes.size() - offset);
      std::memcpy(buffer.data(), bytes.data() + offset, count);
      offset += count;
      return count;
    };
    // With a limit of 0 the first report, 1,048,576, already cancels.
    const WriteProgress progress = [&](std::uint64_t written) { return written <= c.cancelAfter; };
    auto result = streamImportedAsset(projectPath(), "pic.jpg", opened(), read, progress);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().displayText(), c.message) << c.name;
    // Checked after each case, so one that damaged the earlier file is named in the failure.
    EXPECT_EQ(readFile(assets() / "pic.jpg"), "earlier") << c.name;
    EXPECT_EQ(assetNames(), std::vector<std::string>{"pic.jpg"}) << c.name;
  }
}

// A picked file copied by its path arrives whole, with progress after every piece; a cancel halfway
// keeps no partial file and leaves an earlier file of that name whole.
TEST_F(ProjectAssets, CopiedFilesArriveWholeOrNotAtAll) {
  const std::string bytes = randomBytes((5 << 20) / 2 + 3, 11);
  const fs::path source = temp_.path() / "picked" / "video.mp4";
  testing::writeFile(source, bytes);
  std::vector<std::uint64_t> written;
  auto copied = copyImportedAsset(projectPath(), "video.mp4", opened(), source, [&](std::uint64_t total) {
    written.push_back(total);
    return true;
  });
  ASSERT_TRUE(copied.ok()) << copied.error().displayText();
  EXPECT_EQ(copied.value().record.sizeBytes, bytes.size());
  EXPECT_TRUE(readFile(assets() / "video.mp4") == bytes);
  // Must stop the test when it fails, because back() on an empty vector is undefined.
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), bytes.size());
  // A system read may return fewer bytes than asked for, so the number of reports is not fixed;
  // only their order and the final total are checked.
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));

  ASSERT_TRUE(stream("pic.jpg", "earlier").ok());
  // Answers false once a full buffer, 1,048,576 bytes, has been written. The source is about two
  // and a half times that long, so the cancel comes before its end.
  auto cancelled = copyImportedAsset(projectPath(), "pic.jpg", opened(), source, [](std::uint64_t total) { return total < (1 << 20); });
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().displayText(), "Filesystem error: The import was cancelled");
  // A missing source fails when it is opened, before the stream and its target exist.
  auto missing = copyImportedAsset(projectPath(), "pic.jpg", opened(), temp_.path() / "picked" / "gone.jpg",
                                   [](std::uint64_t) { return true; });
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().displayText(), "Filesystem error: No such file or directory");
  EXPECT_EQ(readFile(assets() / "pic.jpg"), "earlier");
  EXPECT_EQ(assetNames(), (std::vector<std::string>{"pic.jpg", "video.mp4"}));
}

// The streamed way follows the Base64 way's rules, and only writes into a folder the session opened:
// a page-supplied project path elsewhere creates nothing there.
TEST_F(ProjectAssets, StreamedImportsKeepTheRulesAndStayInOpenedFolders) {
  // The three ways store the same three names in the same folder, so each later way also replaces
  // the files of the one before. That is why the list below holds three names rather than nine.
  for (const auto& [way, store] : everyWay()) {
    for (const std::string name : {"../../evil.exe", "/etc/passwd", "Lobby 360\xC2\xB0.JPG"}) {
      Result<SavedAsset> saved = store(name, "x");
      ASSERT_TRUE(saved.ok()) << way << " " << name;
      EXPECT_EQ(fs::path(saved.value().absolutePath).parent_path(), assets()) << way << " " << name;
    }
    Result<SavedAsset> dots = store("..", "x");
    ASSERT_FALSE(dots.ok()) << way;
    EXPECT_EQ(dots.error().displayText(), "Filesystem error: Is a directory") << way;
  }
  EXPECT_EQ(assetNames(), (std::vector<std::string>{".._.._evil.exe", "Lobby_360_.JPG", "etc_passwd"}));

  // Being called at all is the failure: a refusal has to come from open(), before the reader is
  // asked for bytes.
  const ChunkReader neverRead = [](std::span<char>) -> Result<std::size_t> {
    ADD_FAILURE() << "a refused import read the page's bytes";
    return std::size_t{0};
  };
  const WriteProgress going = [](std::uint64_t) { return true; };
  const fs::path elsewhere = temp_.path() / "elsewhere";
  // The second row starts with the opened folder's path but leaves it through "..". The fixture's
  // check compares whole paths, so such a spelling does not count as opened.
  const struct {
    std::string projectPath;
    CommandError error;
  } refusals[] = {
      {(elsewhere / "project.json").string(), CommandError::filesystem(std::string(kOutsideOpenedFoldersWrite))},
      {(folder() / ".." / "elsewhere" / "project.json").string(),
       CommandError::filesystem(std::string(kOutsideOpenedFoldersWrite))},
      {"", CommandError::emptyProjectPath()},
      {(folder() / "project.txt").string(), CommandError::notJsonProjectFile()},
  };
  for (const auto& [path, error] : refusals) {
    auto refused = streamImportedAsset(path, "pic.jpg", opened(), neverRead, going);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error(), error) << path;
  }
  // Shows that the folder check runs before assets/ is created; in the reverse order the refused
  // import would leave the elsewhere folder behind.
  EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(ProjectAssets, ReadsOnlySafeRelativePaths) {
  writeFile(assets() / "pic.jpg", "picture bytes");
  // The project file really exists, so the refused paths below that lead to it fail on their
  // spelling and not because nothing is there.
  writeFile(temp_.path() / "tour" / "project.json", "{}");
  Result<ProjectAssetContents> pic = read("assets/pic.jpg");
  ASSERT_TRUE(pic.ok());
  EXPECT_EQ(pic.value().base64Contents, encodeBase64("picture bytes"));
  Result<ProjectAssetContents> padded = read(" \tassets/pic.jpg  ");
  ASSERT_TRUE(padded.ok());
  EXPECT_EQ(padded.value().base64Contents, encodeBase64("picture bytes"));

  // "../tour/project.json" would end up inside the project folder again, yet it is refused: the
  // rule judges the parts of the text, not where they lead.
  for (const std::string path : {"/assets/pic.jpg", "C:/x", "assets/../project.json", "assets//pic.jpg",
                                 "assets/.\\pic.jpg", "   ", "../tour/project.json"}) {
    Result<ProjectAssetContents> refused = read(path);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().displayText(),
              "Invalid imported asset contents: Unsafe relative path in export package: " + path);
  }
  EXPECT_EQ(read("assets/missing.jpg").error().displayText(),
            "Filesystem error: No such file or directory");
  // A folder passes the path rule and lies inside the project, so it is the read itself that turns
  // it down.
  EXPECT_EQ(read("assets").error().displayText(), "Filesystem error: Is a directory");
}

}  // namespace
}  // namespace orivex::store
