/*
 * Gathers the identity, window, resource, service and update values into one AppConfig before the
 * window opens. buildAppConfig fills the record directly and may throw; buildAppConfigOnThread
 * runs it on a thread with a larger stack and turns a throw or a missing thread into a failed
 * Expected.
 */
#include "host/shell/app_config.h"

#include <exception>
#include <optional>

#include "core/app_identity.h"
#include "host/build_settings.h"
#include "platform/known_folders.h"
#include "platform/process.h"

namespace orivex::shell {

namespace {

constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;

}  // namespace

AppConfig buildAppConfig(bool automation) {
  AppConfig config;
  config.productName = std::string(identity::kProductName);
  config.identifier = std::string(identity::kAppIdentifier);
  config.version = std::string(identity::kVersion);
  // The numbers are the width and height, then the smallest width and height: 1440 by 900, not
  // below 1024 by 720.
  config.window = WindowConfig{"main", std::string(identity::kProductName), "index.html", 1440, 900, 1024, 720};
  config.resources = std::make_shared<const ResourceTable>(embeddedResources());
  config.toursOrigin = std::string(settings::kToursOrigin);
  config.services = {"updater", "process", "dialog", "window", "credentials", "import"};
  config.updates.feedUrl = std::string(settings::kUpdateFeedBase) + "/updates/latest.json";
  config.updates.publicKey = std::string(settings::kUpdatePublicKey);
  config.updates.currentVersion = std::string(identity::kVersion);
  config.updates.platformKey = update::defaultPlatformKey();
  config.updates.executable = platform::currentExecutablePath();
  std::filesystem::path appData = platform::localAppDataDir() / std::string(identity::kAppIdentifier);
  config.webDataDir = appData / "webview";
  config.webCacheDir = appData / "webview-cache";
  config.automation = automation;
  return config;
}

Expected<AppConfig> buildAppConfigOnThread(bool automation) {
  std::optional<AppConfig> config;
  std::string failure;
  bool ran = platform::runOnThreadWithStack(kConfigThreadStack, [&] {
    // The exception is caught inside the thread's own function, since it cannot travel to the
    // waiting caller; only its text is passed on.
    try {
      config = buildAppConfig(automation);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  });
  if (!ran) return Expected<AppConfig>::failure("the configuration thread could not be created");
  // The optional is filled only after a complete build, so an empty one here means that
  // buildAppConfig threw.
  if (!config) return Expected<AppConfig>::failure("the configuration could not be built: " + failure);
  return std::move(*config);
}

}  // namespace orivex::shell
