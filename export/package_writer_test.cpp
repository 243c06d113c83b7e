/*
 * Runs whole exports against a temporary folder and checks the result, the error texts and the
 * files on disk. The fixture builds a minimal request whose destination need not exist; a test
 * adds assets, plug-in files, a project path or planted links, calls exportProjectPackage and then
 * looks at the package and its surroundings. Many of the checks are about what must stay unchanged
 * outside the package. Symbolic links, a named pipe and POSIX error texts are used, so a POSIX
 * system is expected.
 */
#include "export/package_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The package and the project are placed below one temporary folder, so a file that escaped either
// would land where a test can look for it.
class ExportTest : public ::testing::Test {
 protected:
  ExportPackageRequest request() const {
    ExportPackageRequest r;
    r.destinationDir = (temp.path() / "Lobby Tour").string();
    // Padded with spaces, so exports that keep this name also go through the trimming and have to
    // end up as my-tour.json.
    r.projectFileName = "  my-tour.json ";
    r.projectContents = "{\"name\":\"Lobby\"}";
    r.playerHtml = "<!doctype html><title>Lobby</title>";
    return r;
  }
  fs::path package() const { return temp.path() / "Lobby Tour"; }
  fs::path project() const { return temp.path() / "Projects" / "Lobby"; }

  testing::TempDir temp;
};

TEST_F(ExportTest, WritesThePackageInOrder) {
  writeFile(project() / "assets" / "pano.jpg", "panorama bytes");
  ExportPackageRequest r = request();
  // project.json is not written in this test: the export uses the path to find the project folder
  // and does not need the file.
  r.projectPath = (project() / "project.json").string();
  r.assets = {base64Asset("thumb.png", "png bytes"), {"pano.jpg", "", "assets/pano.jpg"}, base64Asset("empty.bin", "")};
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
  // Zero bytes of content still have to produce a file.
  EXPECT_TRUE(fs::is_regular_file(package() / "assets" / "empty.bin"));
  EXPECT_EQ(readFile(package() / "ai-bot-plugin" / "src" / "config.js"), "export default {};");
  EXPECT_FALSE(fs::exists(temp.path() / "Lobby Tour.zip"));
  // Without an archive the zipPath key stays in the JSON as null instead of being left out.
  EXPECT_EQ(result.value().toJson().dump(), R"({"fileName":"my-tour.json","assetCount":3,"zipPath":null})");
}

TEST_F(ExportTest, ASecondExportReplacesTheMediaAndKeepsOtherFiles) {
  ExportPackageRequest first = request();
  // Another name than the second export uses, so the file is left over rather than replaced.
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
  // old.json comes from the first export and is listed too, as the entries follow the folder on
  // disk; files at the top come before those in assets.
  EXPECT_EQ(entries.value(), (std::vector<std::string>{"index.html", "my-tour.json", "old.json", "assets/c.jpg"}));
}

// The folder is made by freshFolder and not by the first asset, so it exists even when the request
// has no assets.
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
  // The length 8 keeps the NUL inside the string; without it the literal would end at "a" and be
  // an accepted name. "x..json" shows that two dots are refused inside a longer name as well.
  for (const std::string& name : std::vector<std::string>{"../x.json", "a/b.json", "x..json", ".", "..", "", "   ", "a\\b.json", "C:x.json",
                                 std::string("a\0b.json", 8), "a\x01.jpg", "line\nbreak.jpg", "tab\tinside.jpg",
                                 "\x1F.png", "esc\x1B[31m.jpg"}) {
    Result<std::string> refused = safePackageFileName(name);
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_EQ(refused.error().displayText(), "Invalid imported asset contents: Unsafe file name in export package: " + name);
  }
}

// The name is judged after assets/ has been emptied and before the first file is written, which
// fixes what may exist afterwards.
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

// The bad name sits in the middle: the asset before it stays on disk and the one after it is not
// reached.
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
  // The two paths below linked/ look ordinary as text and are refused by the folder walk; the
  // error is the same as for a path refused by its text.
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
  fs::create_directories(project() / "assets" / "a-folder");
  for (const char* source : {"assets/a-folder", "assets/missing.jpg"}) {
    ExportPackageRequest r = request();
    r.projectPath = (project() / "project.json").string();
    r.assets = {{"x.jpg", "", source}};
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().displayText(), std::string("Filesystem error: Asset file not found: ") + source);
  }
}

TEST_F(ExportTest, ASourcePathNeedsTheProjectItBelongsTo) {
  // The file does exist, so the failure comes from the request having no project path.
  writeFile(temp.path() / "pano.jpg", "panorama bytes");
  ExportPackageRequest r = request();
  r.assets = {{"pano.jpg", "", (temp.path() / "pano.jpg").string()}};
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(),
            "Filesystem error: No project folder to copy the asset from: " + (temp.path() / "pano.jpg").string());
  // Sources are resolved before PackageFolder::open, so not even the destination folder is
  // created.
  EXPECT_FALSE(fs::exists(package()));
}

// Every file below the folder whose bytes hold the text.
std::vector<fs::path> filesHolding(const fs::path& folder, const std::string& text) {
  std::vector<fs::path> found;
  // The iterator does not enter linked folders by default, so a link to the secret folder adds no
  // second hit.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // is_regular_file follows links, hence the second test; checking the type before readFile also
    // keeps a pipe, which could block, from being opened.
    if (entry.is_regular_file() && !entry.is_symlink() && readFile(entry.path()).find(text) != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST_F(ExportTest, FilesOutsideTheProjectNeverReachThePackageOrTheArchive) {
  const std::string secret = "PRIVATE KEY 5f0c";
  writeFile(temp.path() / "secret" / "id_ed25519", secret);
  writeFile(project() / "assets" / "pano.jpg", "panorama bytes");
  fs::create_symlink(temp.path() / "secret" / "id_ed25519", project() / "assets" / "link-out.jpg");
  fs::create_directory_symlink(temp.path() / "secret", project() / "assets" / "up");
  // Reading /dev/zero has no end, so following this link could hang the export or fill the disk.
  fs::create_symlink("/dev/zero", project() / "assets" / "zero.jpg");
  // Opening a pipe for reading normally waits for a writer, and none exists here; the export has
  // to refuse it without blocking.
  ASSERT_EQ(mkfifo((project() / "assets" / "pipe.jpg").c_str(), 0600), 0);
  const std::string absolute = (temp.path() / "secret" / "id_ed25519").string();
  const std::string unsafe = "Invalid imported asset contents: Unsafe relative path in export package: ";
  const std::string outside = "Filesystem error: Asset file lies outside the project folder: ";
  // Paths that leave the folder by their text get the relative-path error, links that lead out get
  // the outside-the-project error, and a pipe inside the project counts as not found.
  const std::pair<std::string, std::string> cases[] = {
      {"../../secret/id_ed25519", unsafe + "../../secret/id_ed25519"},
      {"assets/../../../secret/id_ed25519", unsafe + "assets/../../../secret/id_ed25519"},
      {absolute, unsafe + absolute},
      {"assets/link-out.jpg", outside + "assets/link-out.jpg"},
      {"assets/up/id_ed25519", outside + "assets/up/id_ed25519"},
      {"assets/zero.jpg", outside + "assets/zero.jpg"},
      {"assets/pipe.jpg", "Filesystem error: Asset file not found: assets/pipe.jpg"},
  };
  for (const auto& [source, message] : cases) {
    ExportPackageRequest r = request();
    r.projectPath = (project() / "project.json").string();
    r.assets = {{"key.jpg", "", source}, {"pano.jpg", "", "assets/pano.jpg"}};
    r.createZip = true;
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok()) << source;
    EXPECT_EQ(result.error().displayText(), message);
    ASSERT_TRUE(fs::is_directory(temp.path() / "secret"));
    // The search covers the whole temporary folder, so a copy in the package, the project or
    // anywhere beside them would show up.
    EXPECT_EQ(filesHolding(temp.path(), secret), std::vector<fs::path>{temp.path() / "secret" / "id_ed25519"}) << source;
    EXPECT_FALSE(fs::exists(temp.path() / "Lobby Tour.zip")) << source;
  }
}

TEST_F(ExportTest, ALinkInsideTheProjectToAnotherOfItsFilesIsCopied) {
  writeFile(project() / "assets" / "pano.jpg", "panorama bytes");
  // The relative target is read from the link's own folder, so it leads to assets/pano.jpg inside
  // the project.
  fs::create_symlink("pano.jpg", project() / "assets" / "same.jpg");
  ExportPackageRequest r = request();
  r.projectPath = (project() / "project.json").string();
  // The spaces around the path are trimmed before it is resolved.
  r.assets = {{"same.jpg", "", " assets/same.jpg "}};
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_TRUE(result.ok()) << result.error().displayText();
  EXPECT_EQ(readFile(package() / "assets" / "same.jpg"), "panorama bytes");
  EXPECT_FALSE(fs::is_symlink(package() / "assets" / "same.jpg"));
}

// Plants links at the names the export is about to write, then checks both sides: the targets keep
// their contents and the package holds new files.
TEST_F(ExportTest, LinksPlantedInTheDestinationAreReplacedNeverWrittenThrough) {
  const fs::path outside = temp.path() / "outside";
  writeFile(outside / "index.html", "their page");
  writeFile(outside / "project.json", "their project");
  writeFile(outside / "hard-linked.js", "their script");
  writeFile(outside / "media" / "keep.jpg", "their picture");
  writeFile(outside / "plugin" / "config.js", "their config");
  writeFile(outside / "archive.zip", "their archive");
  fs::create_symlink(outside / "archive.zip", temp.path() / "Lobby Tour.zip");
  fs::create_directories(package() / "vr-sync-plugin");
  fs::create_symlink(outside / "index.html", package() / "index.html");
  fs::create_symlink(outside / "project.json", package() / "my-tour.json");
  // assets/ itself is a link and its target holds a file with the same name as the new asset, so
  // emptying or writing through the link would show in keep.jpg.
  fs::create_directory_symlink(outside / "media", package() / "assets");
  fs::create_symlink(outside / "plugin" / "config.js", package() / "vr-sync-plugin" / "config.js");
  // A hard link is no symlink and O_NOFOLLOW does not stop it; the target survives because the old
  // name is removed before a new file is made.
  fs::create_hard_link(outside / "hard-linked.js", package() / "vr-sync-plugin" / "sync.js");

  ExportPackageRequest r = request();
  r.assets = {base64Asset("keep.jpg", "new picture")};
  r.pluginFiles = {{"vr-sync-plugin/config.js", store::encodeBase64("new config")},
                   {"vr-sync-plugin/sync.js", store::encodeBase64("new script")}};
  r.createZip = true;
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_TRUE(result.ok()) << result.error().displayText();

  const std::pair<fs::path, std::string> kept[] = {{outside / "index.html", "their page"},
                                                   {outside / "project.json", "their project"},
                                                   {outside / "hard-linked.js", "their script"},
                                                   {outside / "media" / "keep.jpg", "their picture"},
                                                   {outside / "plugin" / "config.js", "their config"},
                                                   {outside / "archive.zip", "their archive"}};
  for (const auto& [file, contents] : kept) EXPECT_EQ(readFile(file), contents) << file;
  const std::pair<fs::path, std::string> written[] = {{package() / "index.html", r.playerHtml},
                                                      {package() / "my-tour.json", r.projectContents},
                                                      {package() / "assets" / "keep.jpg", "new picture"},
                                                      {package() / "vr-sync-plugin" / "config.js", "new config"},
                                                      {package() / "vr-sync-plugin" / "sync.js", "new script"}};
  for (const auto& [file, contents] : written) {
    // The contents alone would also match if the export had written through a link, so the entry
    // itself is checked.
    EXPECT_FALSE(fs::is_symlink(file)) << file;
    EXPECT_EQ(readFile(file), contents) << file;
  }
  EXPECT_FALSE(fs::is_symlink(package() / "assets"));
  EXPECT_FALSE(fs::is_symlink(temp.path() / "Lobby Tour.zip"));
}

// The rule is about links, not about where they lead: even a target within the package is refused.
TEST_F(ExportTest, APluginFolderThatIsALinkIsRefusedEvenWhenItLeadsInside) {
  fs::create_directories(package() / "real");
  fs::create_directory_symlink(package() / "real", package() / "ai-bot-plugin");
  ExportPackageRequest r = request();
  r.pluginFiles = {{"ai-bot-plugin/src/config.js", store::encodeBase64("x")}};
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(),
            "Invalid imported asset contents: Unsafe relative path in export package: ai-bot-plugin/src/config.js");
  EXPECT_TRUE(fs::is_empty(package() / "real"));

  // A plain file where a folder belongs is a file-system failure, not a refusal.
  writeFile(package() / "vr-sync-plugin", "a file");
  r.pluginFiles = {{"vr-sync-plugin/sync.js", store::encodeBase64("x")}};
  Result<ExportResult> blocked = exportProjectPackage(r);
  ASSERT_FALSE(blocked.ok());
  // The walk gives the refusal text for a link; for a plain file the system's own ENOTDIR text
  // comes through.
  EXPECT_EQ(blocked.error().displayText(), "Filesystem error: Not a directory");
  EXPECT_EQ(readFile(package() / "vr-sync-plugin"), "a file");
}

TEST_F(ExportTest, ExportingOverTheProjectsOwnMediaIsRefusedAndTheMediaStay) {
  writeFile(project() / "project.json", "{}");
  writeFile(project() / "assets" / "pano.jpg", "panorama bytes");
  // No asset refers to this file, but emptying assets/ would delete it as well.
  writeFile(project() / "assets" / "unused.mp4", "video bytes");
  struct Case {
    fs::path destination;
    std::vector<ExportPackageAsset> assets;
  };
  // Each destination is the project folder, written plainly, with dots or through a link. The
  // Base64 asset and the empty list show that the refusal needs no asset from disk.
  const Case cases[] = {
      {project(), {{"pano.jpg", "", "assets/pano.jpg"}}},
      {project(), {base64Asset("inline.png", "png bytes")}},
      {project() / "." / "assets" / "..", {{"pano.jpg", "", "assets/pano.jpg"}}},
      {temp.path() / "link-to-project", {}},
  };
  fs::create_directory_symlink(project(), temp.path() / "link-to-project");
  for (const Case& c : cases) {
    ExportPackageRequest r = request();
    r.destinationDir = c.destination.string();
    r.projectPath = (project() / "project.json").string();
    r.assets = c.assets;
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok()) << c.destination;
    EXPECT_EQ(result.error().displayText(),
              "Filesystem error: The export folder's assets folder holds the project's own media; choose another "
              "export folder");
    EXPECT_EQ(readFile(project() / "assets" / "pano.jpg"), "panorama bytes");
    EXPECT_EQ(readFile(project() / "assets" / "unused.mp4"), "video bytes");
    EXPECT_EQ(readFile(project() / "project.json"), "{}");
  }
}

// The destination Out has the whole project folder as its Out/assets, so emptying that would take
// the media one level further down with it.
TEST_F(ExportTest, AProjectFolderNamedAssetsIsNotEmptiedByExportingAboveIt) {
  const fs::path inside = temp.path() / "Out" / "assets";
  writeFile(inside / "project.json", "{}");
  writeFile(inside / "assets" / "pano.jpg", "panorama bytes");
  ExportPackageRequest r = request();
  r.destinationDir = (temp.path() / "Out").string();
  r.projectPath = (inside / "project.json").string();
  r.assets = {{"pano.jpg", "", "assets/pano.jpg"}};
  ASSERT_FALSE(exportProjectPackage(r).ok());
  EXPECT_EQ(readFile(inside / "assets" / "pano.jpg"), "panorama bytes");
}

TEST_F(ExportTest, ExportingIntoAFolderInsideTheProjectKeepsItsMedia) {
  writeFile(project() / "assets" / "pano.jpg", "panorama bytes");
  ExportPackageRequest r = request();
  // export/assets lies inside the project but neither contains nor equals the project's assets
  // folder, so the export may go ahead.
  r.destinationDir = (project() / "export").string();
  r.projectPath = (project() / "project.json").string();
  r.assets = {{"pano.jpg", "", "assets/pano.jpg"}};
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_TRUE(result.ok()) << result.error().displayText();
  EXPECT_EQ(readFile(project() / "export" / "assets" / "pano.jpg"), "panorama bytes");
  EXPECT_EQ(readFile(project() / "assets" / "pano.jpg"), "panorama bytes");
}

TEST_F(ExportTest, TwoAssetsWithOneFileNameFailInsteadOfReplacingEachOther) {
  writeFile(project() / "assets" / "a.jpg", "from disk");
  // The second names match after trimming in the middle case, and the last case mixes Base64 with
  // a file from disk, so both ways of writing an asset are covered.
  const std::vector<std::vector<ExportPackageAsset>> cases = {
      {base64Asset("pano.jpg", "first"), base64Asset("pano.jpg", "second")},
      {base64Asset("pano.jpg", "first"), base64Asset(" pano.jpg\t", "second")},
      {base64Asset("pano.jpg", "first"), {"pano.jpg", "", "assets/a.jpg"}},
  };
  for (const std::vector<ExportPackageAsset>& assets : cases) {
    ExportPackageRequest r = request();
    r.projectPath = (project() / "project.json").string();
    r.assets = assets;
    Result<ExportResult> result = exportProjectPackage(r);
    ASSERT_FALSE(result.ok()) << assets[1].fileName;
    EXPECT_EQ(result.error().displayText(),
              "Invalid imported asset contents: Two assets share a file name in export package: pano.jpg");
    // assets/ is emptied at the start of each export, so "first" was written in this round and not
    // left by the one before.
    EXPECT_EQ(readFile(package() / "assets" / "pano.jpg"), "first");
  }
}

TEST_F(ExportTest, AnArchiveEntryNameWithABackslashIsRefused) {
  // A backslash is an ordinary character in a POSIX file name, so this is one file in the package
  // folder; the archive refuses it as an entry name.
  writeFile(package() / "..\\evil.sh", "stale file from elsewhere");
  ExportPackageRequest r = request();
  r.createZip = true;
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(), "Invalid imported asset contents: Unsafe file name in export package: ..\\evil.sh");
  EXPECT_FALSE(fs::exists(temp.path() / "Lobby Tour.zip"));
}

TEST_F(ExportTest, BadBase64IsReportedWithTheDecodersText) {
  ExportPackageRequest r = request();
  // A line break inside Base64 is refused, not skipped.
  r.assets = {{"x.jpg", "QUJD\nRA==", std::nullopt}};
  Result<ExportResult> asset = exportProjectPackage(r);
  ASSERT_FALSE(asset.ok());
  EXPECT_EQ(asset.error().kind(), CommandError::Kind::InvalidAssetContents);

  r = request();
  r.pluginFiles = {{"ai-bot-plugin/x.js", "QUJD!A=="}};
  Result<ExportResult> plugin = exportProjectPackage(r);
  ASSERT_FALSE(plugin.ok());
  // 33 is the code of "!", and the offset counts from 0: QUJD takes 0 to 3, so the bad symbol is
  // at 4.
  EXPECT_EQ(plugin.error().displayText(), "Invalid imported asset contents: Invalid symbol 33, offset 4.");
}

TEST_F(ExportTest, APlainFileNamedAssetsFailsTheExport) {
  writeFile(package() / "assets", "not a folder");
  Result<ExportResult> result = exportProjectPackage(request());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().displayText(), "Filesystem error: Not a directory");
  // freshFolder removes links and folders but not plain files, so the file keeps its contents.
  EXPECT_EQ(readFile(package() / "assets"), "not a folder");
}

TEST_F(ExportTest, ADestinationWithANulByteIsRefusedUntouched) {
  // This is what would be lost: cut at the NUL, the destination would be the temporary folder
  // itself and its assets/ would be emptied.
  writeFile(temp.path() / "assets" / "keep.jpg", "keep");
  ExportPackageRequest r = request();
  // The length is needed because the literal starts with a NUL and would otherwise add nothing.
  r.destinationDir = temp.path().string() + std::string("\0junk", 5);
  Result<ExportResult> result = exportProjectPackage(r);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), CommandError::Kind::Filesystem);
  EXPECT_TRUE(fs::exists(temp.path() / "assets" / "keep.jpg"));
}

}  // namespace
}  // namespace orivex::exporter
