// The preview, export and link commands through the command table, with
// real folders, a real server and a fake launcher.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/commands.h"

namespace orivex {
namespace {

namespace fs = std::filesystem;

class PackageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = fs::temp_directory_path() / ("orivex-package-commands-" + std::to_string(std::random_device()()));
    fs::create_directories(temp);
    environment.documentsDir = temp / "Documents";
    environment.localAppDataDir = temp / "local";
    environment.launchUrl = [this](const std::string& url) -> Status {
      launched.push_back(url);
      return Done{};
    };
    table = makeCommandTable(environment);
  }
  void TearDown() override { fs::remove_all(temp); }

  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path temp;
  HostEnvironment environment;
  std::vector<std::string> launched;
  CommandTable table;
};

// One GET over a real socket; answers the whole response.
std::string httpGet(const std::string& address, const std::string& target) {
  const int port = std::stoi(address.substr(std::string("http://127.0.0.1:").size()));
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return "";
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  close(fd);
  return answer;
}

TEST_F(PackageCommandsTest, PreviewRoadFromFolderToServedPage) {
  CommandOutcome prepared = table.invoke("prepare_tour_preview_dir", Json::object());
  ASSERT_TRUE(prepared.ok()) << prepared.errorText;
  const fs::path folder = temp / "local" / "com.orivexstudio.studio" / "tour-preview";
  EXPECT_EQ(prepared.result, Json(folder.string()));

  Json request = {{"destinationDir", prepared.result},
                  {"projectFileName", "project.json"},
                  {"projectContents", "{}"},
                  {"playerHtml", "<!doctype html>preview"},
                  {"assets", Json::array({{{"fileName", "a.txt"}, {"base64Contents", "QUJD"}}})}};
  CommandOutcome exported = table.invoke("export_project_package", {{"request", request}});
  ASSERT_TRUE(exported.ok()) << exported.errorText;
  EXPECT_EQ(exported.result.dump(), R"({"fileName":"project.json","assetCount":1,"zipPath":null})");

  CommandOutcome started = table.invoke("start_tour_preview", Json::object());
  ASSERT_TRUE(started.ok()) << started.errorText;
  const std::string address = started.result.get<std::string>();
  EXPECT_EQ(address.rfind("http://127.0.0.1:", 0), 0u);
  const std::string page = httpGet(address, "/");
  EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 22), "<!doctype html>preview");
  EXPECT_EQ(httpGet(address, "/assets/a.txt").substr(httpGet(address, "/assets/a.txt").size() - 3), "ABC");

  CommandOutcome opened = table.invoke("open_in_browser", {{"url", address}});
  ASSERT_TRUE(opened.ok()) << opened.errorText;
  EXPECT_EQ(opened.result, Json(nullptr));
  EXPECT_EQ(launched, std::vector<std::string>{address});
}

// Every file below the folder whose bytes hold the text.
std::vector<fs::path> filesHolding(const fs::path& folder, const std::string& text) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;  // never opens the FIFO
    std::ifstream in(entry.path(), std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}).find(text) != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST_F(PackageCommandsTest, APreviewNeverCopiesOrServesFilesFromOutsideTheProject) {
  const std::string secret = "-----BEGIN OPENSSH PRIVATE KEY-----";
  const fs::path secretFile = temp / "home" / ".ssh" / "id_ed25519";
  fs::create_directories(secretFile.parent_path());
  std::ofstream(secretFile) << secret;
  const fs::path project = temp / "Received" / "Tour";
  fs::create_directories(project / "assets");
  std::ofstream(project / "project.json") << "{}";
  std::ofstream(project / "assets" / "pano.jpg") << "panorama";
  fs::create_symlink(secretFile, project / "assets" / "key.jpg");
  ASSERT_EQ(mkfifo((project / "assets" / "pipe.jpg").c_str(), 0600), 0);

  CommandOutcome prepared = table.invoke("prepare_tour_preview_dir", Json::object());
  ASSERT_TRUE(prepared.ok()) << prepared.errorText;
  CommandOutcome started = table.invoke("start_tour_preview", Json::object());
  ASSERT_TRUE(started.ok()) << started.errorText;
  const std::string address = started.result.get<std::string>();
  const std::pair<std::string, std::string> cases[] = {
      {"../../home/.ssh/id_ed25519",
       "Invalid imported asset contents: Unsafe relative path in export package: ../../home/.ssh/id_ed25519"},
      {secretFile.string(), "Invalid imported asset contents: Unsafe relative path in export package: " + secretFile.string()},
      {"assets/key.jpg", "Filesystem error: Asset file lies outside the project folder: assets/key.jpg"},
      {"assets/pipe.jpg", "Filesystem error: Asset file not found: assets/pipe.jpg"},
  };
  for (const auto& [source, message] : cases) {
    Json request = {{"destinationDir", prepared.result},
                    {"projectPath", (project / "project.json").string()},
                    {"projectFileName", "project.json"},
                    {"projectContents", "{}"},
                    {"playerHtml", "<!doctype html>preview"},
                    {"assets", Json::array({{{"fileName", "pano.jpg"}, {"sourcePath", "assets/pano.jpg"}},
                                            {{"fileName", "key.jpg"}, {"sourcePath", source}}})}};
    CommandOutcome exported = table.invoke("export_project_package", {{"request", request}});
    EXPECT_EQ(exported.status, CommandOutcome::Status::Failed) << source;
    EXPECT_EQ(exported.errorText, message);
    EXPECT_EQ(filesHolding(temp, secret), std::vector<fs::path>{secretFile}) << source;
    EXPECT_EQ(httpGet(address, "/assets/key.jpg").find(secret), std::string::npos) << source;
  }
}

TEST_F(PackageCommandsTest, ExportDefaultsAndArchive) {
  const fs::path destination = temp / "Out" / "Lobby Tour";
  Json request = {{"destinationDir", destination.string()},
                  {"projectFileName", " my-tour.json "},
                  {"projectContents", "{}"},
                  {"playerHtml", "<html>"},
                  {"assets", Json::array()},
                  {"createZip", true}};
  CommandOutcome exported = table.invoke("export_project_package", {{"request", request}});
  ASSERT_TRUE(exported.ok()) << exported.errorText;
  EXPECT_EQ(exported.result["fileName"], "my-tour.json");
  EXPECT_EQ(exported.result["zipPath"], (temp / "Out" / "Lobby Tour.zip").string());
  EXPECT_TRUE(fs::is_regular_file(temp / "Out" / "Lobby Tour.zip"));
}

TEST_F(PackageCommandsTest, ExportWithoutAssetsIsRefusedBeforeAnythingIsWritten) {
  const fs::path destination = temp / "Out";
  Json request = {{"destinationDir", destination.string()},
                  {"projectFileName", "project.json"},
                  {"projectContents", "{}"},
                  {"playerHtml", "<html>"}};
  CommandOutcome refused = table.invoke("export_project_package", {{"request", request}});
  EXPECT_EQ(refused.status, CommandOutcome::Status::BadArguments);
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(PackageCommandsTest, ExportFailuresArriveAsDisplayTexts) {
  Json request = {{"destinationDir", (temp / "Out").string()},
                  {"projectFileName", "a/b.json"},
                  {"projectContents", "{}"},
                  {"playerHtml", "<html>"},
                  {"assets", Json::array()}};
  CommandOutcome refused = table.invoke("export_project_package", {{"request", request}});
  EXPECT_EQ(refused.status, CommandOutcome::Status::Failed);
  EXPECT_EQ(refused.errorText, "Invalid imported asset contents: Unsafe file name in export package: a/b.json");
}

TEST_F(PackageCommandsTest, OpenInBrowserRefusesWithoutLaunching) {
  CommandOutcome refused = table.invoke("open_in_browser", {{"url", "file:///C:/Windows/notepad.exe"}});
  EXPECT_EQ(refused.status, CommandOutcome::Status::Failed);
  EXPECT_EQ(refused.errorText, "Filesystem error: That address can't be opened from here");
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(table.invoke("open_in_browser", Json::object()).status, CommandOutcome::Status::BadArguments);
}

// The real executable: `serve DIR` prints its address first, serves the folder
// and ends cleanly on SIGTERM.
struct ServeRun {
  pid_t pid = -1;
  int output = -1;

  ServeRun(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    output = pipeFds[0];
  }
  ~ServeRun() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (output >= 0) close(output);
  }
  std::string firstLine() const {
    std::string line;
    char c;
    while (read(output, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  int stop(int signal) {
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int exitCode() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

std::string binary() {
  const char* path = std::getenv("ORIVEX_BINARY");
  return path != nullptr ? path : "build/orivex-studio";
}

TEST_F(PackageCommandsTest, ServeCommandServesAFolderUntilStopped) {
  const fs::path folder = temp / "Exported Tour";
  fs::create_directories(folder / "assets");
  std::ofstream(folder / "index.html") << "<!doctype html>exported";
  for (int signal : {SIGTERM, SIGINT}) {
    ServeRun run({binary(), "serve", folder.string()});
    ASSERT_GT(run.pid, 0);
    const std::string address = run.firstLine();
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    ASSERT_EQ(address.back(), '/');
    const std::string page = httpGet(address, "/");
    EXPECT_EQ(page.substr(page.size() - 23), "<!doctype html>exported");
    EXPECT_EQ(run.stop(signal), 0);
  }
}

TEST_F(PackageCommandsTest, ServeCommandRefusesBadArguments) {
  ServeRun missing({binary(), "serve", (temp / "missing").string()});
  EXPECT_EQ(missing.exitCode(), 1);
  ServeRun badPort({binary(), "serve", temp.string(), "--port", "70000"});
  EXPECT_EQ(badPort.exitCode(), 2);
  ServeRun noFolder({binary(), "serve"});
  EXPECT_EQ(noFolder.exitCode(), 2);
}

}  // namespace
}  // namespace orivex
