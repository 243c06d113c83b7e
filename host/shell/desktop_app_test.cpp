/*
 * Checks the built configuration, the thread helper it depends on, and the whole program's failure
 * path. The first two tests run in this process, while the last starts the program named by
 * ORIVEX_BINARY through a shell and judges it by its exit status and printed text. Without that
 * variable the last test fails rather than being skipped.
 */
#include <pthread.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/shell/app_config.h"
#include "platform/process.h"

namespace orivex::shell {
namespace {

TEST(AppConfig, WindowAndIdentityAreAsWritten) {
  Expected<AppConfig> config = buildAppConfigOnThread(false);
  ASSERT_TRUE(config.ok()) << config.error();
  const AppConfig& c = config.value();
  EXPECT_EQ(c.productName, "Orivex Studio");
  EXPECT_EQ(c.identifier, "com.orivexstudio.studio");
  EXPECT_EQ(c.window.label, "main");
  EXPECT_EQ(c.window.title, "Orivex Studio");
  EXPECT_EQ(c.window.startPage, "index.html");
  const std::array<int, 4> size{c.window.width, c.window.height, c.window.minWidth, c.window.minHeight};
  const std::array<int, 4> expected{1440, 900, 1024, 720};
  EXPECT_EQ(size, expected);
  EXPECT_EQ(c.services, (std::vector<std::string>{"updater", "process", "dialog", "window", "credentials", "import"}));
  EXPECT_TRUE(c.updates.feedUrl.ends_with("/updates/latest.json")) << c.updates.feedUrl;
  ASSERT_NE(c.resources, nullptr);
  EXPECT_FALSE(c.automation);
}

TEST(AppConfig, ConfigurationThreadHasAnEightMebibyteStack) {
  // Stays 0 if the thread's attributes cannot be read, so the lower bound below fails instead of
  // passing unmeasured.
  std::size_t stack = 0;
  ASSERT_TRUE(platform::runOnThreadWithStack(8 * 1024 * 1024, [&stack] {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack);
      pthread_attr_destroy(&attributes);
    }
  }));
  // The upper bound shows that the requested size was used, not a larger system default.
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_LT(stack, 9u * 1024 * 1024);
}

TEST(DesktopApp, WithoutADisplayTheProgramEndsWithTheFatalMessage) {
  const char* binary = std::getenv("ORIVEX_BINARY");
  ASSERT_NE(binary, nullptr);
  // popen captures standard output alone, and the fatal message goes to standard error, hence the
  // redirection.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=/nonexistent/orivex-test '" + std::string(binary) + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  int status = ::pclose(pipe);
  // A program killed by a signal fails here too, since WIFEXITED is then false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(output.find("failed to run Orivex Studio"), std::string::npos) << output;
}

}  // namespace
}  // namespace orivex::shell
