// The command table of the Windows build: identity, backslash paths, links and a package with its
// archive written through the Windows file layer.
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

#include "core/command_records.h"
#include "host/commands.h"
#include "store/base64.h"
#include "store/test_support.h"

namespace orivex {
namespace {

namespace fs = std::filesystem;
using store::testing::readFile;
using store::testing::TempDir;

class WindowsCommands : public ::testing::Test {
 protected:
  WindowsCommands() {
    environment.documentsDir = temp.path() / "Documents";
    environment.localAppDataDir = temp.path() / "AppData";
    environment.readable = &readable;
    environment.launchUrl = [this](const std::string& url) -> Status {
      launched.push_back(url);
      return Done{};
    };
  }

  Json invoke(const std::string& name, const Json& args) {
    CommandOutcome outcome = makeCommandTable(environment).invoke(name, args);
    EXPECT_TRUE(outcome.ok()) << name << ": " << outcome.errorText;
    return outcome.result;
  }
  std::string refusal(const std::string& name, const Json& args) {
    return makeCommandTable(environment).invoke(name, args).errorText;
  }

  TempDir temp;
  ReadableFolders readable{temp.path() / "home"};
  HostEnvironment environment;
  std::vector<std::string> launched;
};

TEST_F(WindowsCommands, AppInfoNamesWindowsInFieldOrder) {
  EXPECT_EQ(invoke("get_app_info", Json::object()).dump(),
            R"({"name":"Orivex Studio","version":"1.3.4","platform":"windows"})");
}

TEST_F(WindowsCommands, PathsInResultsUseBackslashes) {
  const std::string root = invoke("get_projects_root_dir", Json::object()).get<std::string>();
  EXPECT_EQ(root, pathText(temp.path()) + "\\Documents\\Orivex Studio\\Projects");
  const std::string created = invoke("create_project_folder", {{"name", "Caf\xC3\xA9 Tour"}}).get<std::string>();
  EXPECT_EQ(created, root + "\\caf-tour\\project.json");
  for (const std::string& text : {root, created}) EXPECT_EQ(text.find('/'), std::string::npos) << text;
  EXPECT_TRUE(fs::is_directory(environment.documentsDir / "Orivex Studio" / "Projects" / "caf-tour"));
}

TEST_F(WindowsCommands, TheRealDocumentsFolderIsADrivePath) {
  const HostEnvironment real = HostEnvironment::fromPlatform();
  const std::string documents = pathText(real.documentsDir);
  ASSERT_GE(documents.size(), 3u);
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(documents[0])) && documents[1] == ':' && documents[2] == '\\')
      << documents;
}

TEST_F(WindowsCommands, OpensWebAddressesOnlyAndRefusesFileAndSettingsAddresses) {
  invoke("open_in_browser", {{"url", "https://orivexstudio.com/"}});
  EXPECT_EQ(launched, std::vector<std::string>{"https://orivexstudio.com/"});
  for (const char* url : {"file:///C:/Windows/notepad.exe", "ms-settings:", "C:\\Windows\\notepad.exe"}) {
    EXPECT_FALSE(refusal("open_in_browser", {{"url", url}}).empty()) << url;
  }
  EXPECT_EQ(launched.size(), 1u);
}

TEST_F(WindowsCommands, DriveLikeAndTraversingPackagePathsAreRefused) {
  const fs::path package = temp.path() / "Lobby Tour";
  for (const char* name : {"C:/x", "c:pic.jpg", "..\\..\\evil.exe", "\\\\server\\share\\x"}) {
    const Json request = {{"destinationDir", pathText(package)},   {"projectFileName", "tour.json"},
                          {"projectContents", "{}"},              {"playerHtml", "<p>"},
                          {"assets", Json::array()},
                          {"pluginFiles", {{{"relativePath", name}, {"base64Contents", "eA=="}}}}};
    EXPECT_EQ(refusal("export_project_package", {{"request", request}}),
              std::string("Invalid imported asset contents: Unsafe relative path in export package: ") + name);
  }
  EXPECT_FALSE(fs::exists(temp.path() / "x"));
}

TEST_F(WindowsCommands, ExportsAPackageAndItsArchive) {
  const fs::path package = temp.path() / "Lobby Tour";
  const Json request = {
      {"destinationDir", pathText(package)},
      {"projectFileName", "tour.json"},
      {"projectContents", "{\"name\":\"Lobby\"}"},
      {"playerHtml", "<!doctype html>"},
      {"assets", {{{"fileName", "pano\xC3\xA9.jpg"}, {"base64Contents", store::encodeBase64("jpeg bytes")}}}},
      {"pluginFiles", {{{"relativePath", "vr-sync-plugin/lib/a.js"}, {"base64Contents", store::encodeBase64("js")}}}},
      {"createZip", true}};
  const Json result = invoke("export_project_package", {{"request", request}});
  EXPECT_EQ(result["zipPath"], pathText(temp.path()) + "\\Lobby Tour.zip");
  EXPECT_EQ(readFile(package / "index.html"), "<!doctype html>");
  EXPECT_EQ(readFile(package / "vr-sync-plugin" / "lib" / "a.js"), "js");

  int error = 0;
  zip_t* archive = zip_open(result["zipPath"].get<std::string>().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(archive, nullptr) << error;
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) names.emplace_back(zip_get_name(archive, i, 0));
  zip_close(archive);
  EXPECT_NE(std::find(names.begin(), names.end(), "vr-sync-plugin/lib/a.js"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "index.html"), names.end());
  for (const std::string& name : names) EXPECT_EQ(name.find('\\'), std::string::npos) << name;
}

}  // namespace
}  // namespace orivex
