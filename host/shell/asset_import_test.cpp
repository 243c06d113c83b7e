#include "host/shell/asset_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/test_support.h"

namespace orivex::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
const std::string kAddress =
    "orivex://app/host/import?id=imp-1&project=%2Fhome%2Fa%20b%2Fproject.json&name=asset-1-x%26y.jpg&offset=8388608&last=1";

TEST(StreamedImport, ReadsTheArgumentsOfAKeyedPost) {
  Expected<StreamedImportPiece> piece = importPieceOf("POST", kAddress, kKey, kKey);
  ASSERT_TRUE(piece.ok()) << piece.error();
  EXPECT_EQ(piece.value().id, "imp-1");
  EXPECT_EQ(piece.value().projectPath, "/home/a b/project.json");
  EXPECT_EQ(piece.value().fileName, "asset-1-x&y.jpg");
  EXPECT_EQ(piece.value().offset, 8388608u);
  EXPECT_TRUE(piece.value().last);
  Expected<StreamedImportPiece> first =
      importPieceOf("POST", "orivex://app/host/import?id=a&project=p&name=n&offset=0", kKey, kKey);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first.value().last);
}

// Another frame or document does not hold the key; nothing but a plain id and a count are taken.
TEST(StreamedImport, RefusesWhatTheEditorDidNotSend) {
  const std::string refused(kRefusedCaller), key(kKey);
  const std::string rest = "&project=p&name=n&offset=0";
  const struct {
    std::string method, uri, key, error;
  } cases[] = {
      {"POST", kAddress, "", refused},
      {"POST", kAddress, "0123456789abcdef0123456789abcdee", refused},
      {"POST", kAddress, key + "0", refused},
      {"POST", "orivex://app/host/importer?id=a" + rest, key, refused},
      {"POST", "orivex://other/host/import?id=a" + rest, key, refused},
      {"POST", "orivex-file://localhost/host/import?id=a" + rest, key, refused},
      {"GET", kAddress, key, "An import sends the file's bytes with POST"},
      {"POST", "orivex://app/host/import?id=a&name=n&offset=0", key, "Missing argument 'project'"},
      {"POST", "orivex://app/host/import?project=p&name=n&offset=0", key, "Missing argument 'id'"},
      {"POST", "orivex://app/host/import?id=a&project=p&offset=0", key, "Missing argument 'name'"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n", key, "Missing argument 'offset'"},
      {"POST", "orivex://app/host/import?id=a'%29;x//" + rest, key, "The import id must be letters, digits and dashes"},
      {"POST", "orivex://app/host/import?id=" + std::string(65, 'a') + rest, key,
       "The import id must be letters, digits and dashes"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n&offset=-1", key, "The import offset must be a count of bytes"},
      {"POST", "orivex://app/host/import?id=a&project=p&name=n&offset=", key, "The import offset must be a count of bytes"},
  };
  for (const auto& c : cases) {
    Expected<StreamedImportPiece> piece = importPieceOf(c.method, c.uri, c.key, kKey);
    ASSERT_FALSE(piece.ok()) << c.uri;
    EXPECT_EQ(piece.error(), c.error) << c.method << " " << c.uri << " " << c.key;
  }
  // Without a key of its own (a bridge that was never set up), the host takes no import at all.
  EXPECT_FALSE(importPieceOf("POST", kAddress, "", "").ok());
}

// A project folder "tour" the session opened, and the pieces of files written into it.
class RunningImportsTest : public ::testing::Test {
 protected:
  std::string projectPath() const { return (temp_.path() / "tour" / "project.json").string(); }
  fs::path assets() const { return temp_.path() / "tour" / "assets"; }
  StreamedImportPiece piece(const std::string& id, std::uint64_t offset, bool last, std::string projectPath = {}) const {
    return {id, projectPath.empty() ? this->projectPath() : projectPath, "asset-1-" + id + ".mp4", offset, last};
  }
  std::vector<std::string> assetNames() const {
    std::vector<std::string> names;
    if (!fs::exists(assets())) return names;
    for (const auto& entry : fs::directory_iterator(assets())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  store::testing::TempDir temp_;
  RunningImports imports_{[this](const fs::path& folder) { return folder == temp_.path() / "tour"; }};
};

TEST_F(RunningImportsTest, PiecesMakeTheFileOnlyAfterTheLast) {
  std::string bytes(3 * 1000 + 7, '\0');
  std::mt19937 random(9);
  for (char& c : bytes) c = static_cast<char>(random());
  for (std::uint64_t offset = 0; offset < bytes.size(); offset += 1000) {
    const bool last = offset + 1000 >= bytes.size();
    Result<Json> answer = imports_.write(piece("video", offset, last), std::string_view(bytes).substr(offset, 1000));
    ASSERT_TRUE(answer.ok()) << answer.error().displayText();
    if (!last) {
      EXPECT_EQ(answer.value(), (Json{{"written", offset + 1000}}));
      EXPECT_FALSE(fs::exists(assets() / "asset-1-video.mp4")) << "the file appears only when complete";
    } else {
      EXPECT_EQ(answer.value()["relativePath"], "assets/asset-1-video.mp4");
      EXPECT_EQ(answer.value()["sizeBytes"], bytes.size());
    }
  }
  EXPECT_TRUE(store::testing::readFile(assets() / "asset-1-video.mp4") == bytes);
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-video.mp4"});
  EXPECT_EQ(imports_.size(), 0u);
}

// A cancel, a piece that does not follow on, a piece after a cancel, and a restart of the same id
// all leave no partial file behind.
TEST_F(RunningImportsTest, CancelledOrBrokenImportsLeaveNoPartialFile) {
  ASSERT_TRUE(imports_.write(piece("a", 0, false), "first piece").ok());
  EXPECT_TRUE(imports_.cancel("a"));
  EXPECT_FALSE(imports_.cancel("a"));
  Result<Json> late = imports_.write(piece("a", 11, true), "rest");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().displayText(), "Filesystem error: The import was cancelled");

  ASSERT_TRUE(imports_.write(piece("b", 0, false), "0123456789").ok());
  Result<Json> gap = imports_.write(piece("b", 20, true), "x");
  ASSERT_FALSE(gap.ok());
  EXPECT_EQ(gap.error().displayText(), "Filesystem error: A piece of the imported file went missing");
  EXPECT_FALSE(imports_.write(piece("b", 10, true), "x").ok()) << "a broken import is gone";

  ASSERT_TRUE(imports_.write(piece("c", 0, false), "stale").ok());
  ASSERT_TRUE(imports_.write(piece("c", 0, true), "fresh").ok()) << "a page that reloads starts its ids again";
  EXPECT_EQ(store::testing::readFile(assets() / "asset-1-c.mp4"), "fresh");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-c.mp4"});
  EXPECT_EQ(imports_.size(), 0u);

  BridgeReply reply;
  ServiceHandler service = importService(imports_);
  ASSERT_TRUE(imports_.write(piece("d", 0, false), "x").ok());
  service("cancel", Json{{"id", "d"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_EQ(reply.result, Json("Filesystem error: The import was cancelled"));
  EXPECT_EQ(imports_.size(), 0u);
  service("pause", Json{{"id", "d"}}, [&reply](BridgeReply r) { reply = std::move(r); });
  EXPECT_EQ(reply.error, "Unknown operation: import.pause");
  EXPECT_EQ(assetNames(), std::vector<std::string>{"asset-1-c.mp4"});
}

// A page-supplied project path outside the folders this session opened writes nothing anywhere.
TEST_F(RunningImportsTest, RefusesFoldersTheSessionDidNotOpen) {
  const fs::path elsewhere = temp_.path() / "elsewhere";
  for (const std::string& path : {(elsewhere / "project.json").string(), (temp_.path() / "tour" / ".." / "elsewhere" / "project.json").string()}) {
    Result<Json> refused = imports_.write(piece("x", 0, true, path), "bytes");
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().displayText(),
              "Filesystem error: Refusing to write outside the project folders opened in this session");
  }
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(imports_.size(), 0u);
}

}  // namespace
}  // namespace orivex::shell
