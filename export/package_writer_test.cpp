#include "export/package_writer.h"

#include <gtest/gtest.h>

#include "export/test_support.h"
#include "export/zip_archive.h"
#include "store/base64.h"

namespace orivex::exporter {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

ExportPackageAsset base64Asset(std::string name, std::string_view bytes) {
  return {std::move(name), store::encodeBase64(bytes), std::nullopt};
}

class ExportTest : public ::testing::Test {
 protected:
  ExportPackageRequest request() const {
    ExportPackageRequest r;
    r.destinationDir = (temp.path() / "Lobby Tour").string();
    r.projectFileName = "  my-tour.json ";
    r.projectContents = "{\"name\":\"Lobby\"}";
    r.playerHtml = "<!doctype html><title>Lobby</title>";
    return r;
  }
  fs::path package() const { return temp.path() / "Lobby Tour"; }

  testing::TempDir temp;
};

TEST_F(ExportTest, WritesThePackageInOrder) {
  writeFile(temp.path() / "media" / "pano.jpg", "panorama bytes");
  ExportPackageRequest r = request();
  r.assets = {base64Asset("thumb.png", "png bytes"),
              {"pano.jpg", "", (temp.path() / "media" / "pano.jpg").string()},
              base64Asset("empty.bin", "")};
  r.pluginFiles = {{"ai-bot-plugin/src/config.js", store::encodeBase64("export default {};")}};

  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_TRUE(result.ok()) << result.error().displayText();
  EXPECT_EQ(result.value().fileName, "my-tour.json");
  EXPECT_EQ(result.value().assetCount, 3u);
  EXPECT_EQ(result.value().zipPath, std::nullopt);
  EXPECT_EQ(readFile(package() / "my-tour.json"), r.projectContents);
  EXPECT_EQ(readFile(package() / "index.html"), r.playerHtml);
  EXPECT_EQ(readFile(package() / "assets" / "thumb.png"), "png bytes");
  EXPECT_EQ(readFile(package() / "assets" / "pano.jpg"), "panorama bytes");
  EXPECT_TRUE(fs::is_regular_file(package() / "assets" / "empty.bin"));
  EXPECT_EQ(readFile(package() / "ai-bot-plugin" / "src" / "config.js"), "export default {};");
  EXPECT_FALSE(fs::exists(temp.path() / "Lobby Tour.zip"));
  EXPECT_EQ(result.value().toJson().dump(), R"({"fileName":"my-tour.json","assetCount":3,"zipPath":null})");
}

TEST_F(ExportTest, ASecondExportReplacesTheMediaAndKeepsOtherFiles) {
  ExportPackageRequest first = request();
  first.projectFileName = "old.json";
  first.assets = {base64Asset("a.jpg", "a"), base64Asset("b.jpg", "b")};
  ASSERT_TRUE(exportProjectPackage(first).ok());

  ExportPackageRequest second = request();
  second.assets = {base64Asset("c.jpg", "c")};
  second.createZip = true;
  Result<ExportResult> result = exportProjectPackage(second);
  ASSERT_TRUE(result.ok()) << result.error().displayText();
  EXPECT_FALSE(fs::exists(package() / "assets" / "a.jpg"));
  EXPECT_FALSE(fs::exists(package() / "assets" / "b.jpg"));
  EXPECT_EQ(readFile(package() / "assets" / "c.jpg"), "c");
  EXPECT_TRUE(fs::exists(package() / "old.json"));
  EXPECT_EQ(result.value().zipPath, (temp.path() / "Lobby Tour.zip").string());
  Result<std::vector<std::string>> entries = packageEntries(package());
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries.value(), (std::vector<std::string>{"index.html", "my-tour.json", "old.json", "assets/c.jpg"}));
}

TEST_F(ExportTest, AnEmptyAssetListLeavesAnEmptyAssetsFolder) {
  Result<ExportResult> result = exportProjectPackage(request());
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().assetCount, 0u);
  EXPECT_TRUE(fs::is_directory(package() / "assets"));
  EXPECT_TRUE(fs::is_empty(package() / "assets"));
}

TEST(SafePackageFileName, TrimsAndRefuses) {
  EXPECT_EQ(safePackageFileName("  my-tour.json \t").value(), "my-tour.json");
  EXPECT_EQ(safePackageFileName("Lobby_360_.JPG").value(), "Lobby_360_.JPG");
  EXPECT_EQ(safePackageFileName(".hidden").value(), ".hidden");
  for (const std::string& name : std::vector<std::string>{"../x.json", "a/b.json", "x..json", ".", "..", "", "   ", "a\\b.json", "C:x.json",
                                 std::string("a\0b.json", 8)}) {
    Result<std::string> refused = safePackageFileName(name);
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_EQ(refused.error().displayText(), "Invalid imported asset contents: Unsafe file name in export package: " + name);
  }
}

TEST_F(ExportTest, AnUnsafeProjectFileNameIsRefusedBeforeItIsWritten) {
  ExportPackageRequest r = request();
  r.projectFileName = "../x.json";
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(),
            "Invalid imported asset contents: Unsafe file name in export package: ../x.json");
  EXPECT_FALSE(fs::exists(temp.path() / "x.json"));
  EXPECT_FALSE(fs::exists(package() / "index.html"));
  EXPECT_TRUE(fs::is_directory(package() / "assets"));  // the earlier step stays
}

TEST_F(ExportTest, AnUnsafeAssetNameStopsTheExport) {
  ExportPackageRequest r = request();
  r.assets = {base64Asset("ok.jpg", "1"), base64Asset("../../evil.sh", "2"), base64Asset("later.jpg", "3")};
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(),
            "Invalid imported asset contents: Unsafe file name in export package: ../../evil.sh");
  EXPECT_TRUE(fs::exists(package() / "assets" / "ok.jpg"));
  EXPECT_FALSE(fs::exists(package() / "assets" / "later.jpg"));
  EXPECT_FALSE(fs::exists(temp.path() / "evil.sh"));
}

TEST_F(ExportTest, UnsafePluginPathsAreRefusedBeforeAnythingIsWrittenThere) {
  fs::create_directories(temp.path() / "outside");
  fs::create_directories(package());
  fs::create_directory_symlink(temp.path() / "outside", package() / "linked");
  for (const std::string& path : std::vector<std::string>{"../evil.js", "/evil.js", "a//evil.js", "a/../../evil.js", "C:/evil.js",
                                 "a\\..\\..\\evil.js", "linked/evil.js", "linked/sub/evil.js", " ", "a/"}) {
    ExportPackageRequest r = request();
    r.pluginFiles = {{path, store::encodeBase64("alert(1)")}};
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error().displayText(),
              "Invalid imported asset contents: Unsafe relative path in export package: " + path);
  }
  EXPECT_TRUE(fs::is_empty(temp.path() / "outside"));
  EXPECT_FALSE(fs::exists(temp.path() / "evil.js"));
}

TEST_F(ExportTest, SourcePathMustNameARegularFile) {
  fs::create_directories(temp.path() / "a-folder");
  for (const fs::path& source : {temp.path() / "a-folder", temp.path() / "missing.jpg"}) {
    ExportPackageRequest r = request();
    r.assets = {{"x.jpg", "", source.string()}};
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().displayText(), "Filesystem error: Asset file not found: " + source.string());
  }
}

TEST_F(ExportTest, BadBase64IsReportedWithTheDecodersText) {
  ExportPackageRequest r = request();
  r.assets = {{"x.jpg", "QUJD\nRA==", std::nullopt}};
  Result<ExportResult> asset = exportProjectPackage(r);
  ASSERT_FALSE(asset.ok());
  EXPECT_EQ(asset.error().kind(), CommandError::Kind::InvalidAssetContents);

  r = request();
  r.pluginFiles = {{"ai-bot-plugin/x.js", "QUJD!A=="}};
  Result<ExportResult> plugin = exportProjectPackage(r);
  ASSERT_FALSE(plugin.ok());
  EXPECT_EQ(plugin.error().displayText(), "Invalid imported asset contents: Invalid symbol 33, offset 4.");
}

TEST_F(ExportTest, APlainFileNamedAssetsFailsTheExport) {
  writeFile(package() / "assets", "not a folder");
  Result<ExportResult> result = exportProjectPackage(request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(), "Filesystem error: Not a directory");
  EXPECT_EQ(readFile(package() / "assets"), "not a folder");
}

TEST_F(ExportTest, ADestinationWithANulByteIsRefusedUntouched) {
  writeFile(temp.path() / "assets" / "keep.jpg", "keep");
  ExportPackageRequest r = request();
  r.destinationDir = temp.path().string() + std::string("\0junk", 5);
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), CommandError::Kind::Filesystem);
  EXPECT_TRUE(fs::exists(temp.path() / "assets" / "keep.jpg"));
}

}  // namespace
}  // namespace orivex::exporter
