#include "platform/url_launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace orivex::platform {
namespace {

namespace fs = std::filesystem;

// Puts a fake xdg-open (or none) first on PATH for the duration of a test.
class FakeHandlerPath {
 public:
  // `ending` runs after the handler recorded its call (an exit status, a pause).
  explicit FakeHandlerPath(bool withHandler, const std::string& ending = "exit 0") {
    dir_ = fs::temp_directory_path() / ("orivex-launcher-test-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    if (withHandler) {
      std::ofstream script(dir_ / "xdg-open");
      script << "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir_ / "called.tmp").string() << "\"\n"
             << "mv \"" << (dir_ / "called.tmp").string() << "\" \"" << (dir_ / "called").string() << "\"\n"
             << ending << "\n";
      script.close();
      fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    setenv("PATH", dir_.c_str(), 1);
  }
  ~FakeHandlerPath() {
    setenv("PATH", savedPath_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // What the fake handler was called with, once it has run.
  std::string waitForCall() const {
    for (int i = 0; i < 500 && !fs::exists(dir_ / "called"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(dir_ / "called");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path dir_;
  std::string savedPath_;
};

TEST(LaunchUrl, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  FakeHandlerPath fake(true);
  const std::string url = "https://orivexstudio.com/a b;$(touch /tmp/x)&c='d'";
  EXPECT_EQ(launchUrl(url), std::nullopt);
  EXPECT_EQ(fake.waitForCall(), "1\n" + url + "\n");
  // The middle process has been reaped and the handler belongs to someone else: no child of ours is left.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(LaunchUrl, AMissingHandlerIsReportedWithTheSystemsMessage) {
  FakeHandlerPath fake(false);
  EXPECT_EQ(launchUrl("https://orivexstudio.com/"), "No such file or directory");
}

TEST(LaunchUrl, AHandlerThatFailsIsReportedAndLeavesNoChild) {
  FakeHandlerPath fake(true, "exit 4");
  const std::optional<std::string> failure = launchUrl("https://orivexstudio.com/");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "The program that opens addresses failed (exit status 4)");
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(LaunchUrl, AHandlerStillRunningAfterTheWaitCountsAsOpened) {
  // A browser started in the foreground keeps xdg-open running.
  FakeHandlerPath fake(true, "sleep 4");
  EXPECT_EQ(launchUrl("https://orivexstudio.com/"), std::nullopt);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace orivex::platform
