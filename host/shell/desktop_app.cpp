#include <algorithm>
#include <iostream>
#include <string_view>

#include "host/commands.h"
#include "host/shell/desktop_shell.h"
#include "platform/process.h"

namespace orivex::shell {

namespace {

constexpr std::string_view kFatalMessage = "failed to run Orivex Studio";

bool permitted(const AppConfig& config, std::string_view service) {
  return std::find(config.services.begin(), config.services.end(), service) != config.services.end();
}

}  // namespace

int runDesktopApp(int argc, char** argv, std::string_view toursOrigin) {
  std::vector<std::string> arguments(argv, argv + argc);
  bool automation = std::find(arguments.begin() + 1, arguments.end(), "--automation") != arguments.end();
  platform::currentExecutablePath();  // resolve before an update can replace the file

  // 1. The configuration, built on its own thread with a large stack.
  Expected<AppConfig> config = buildAppConfigOnThread(automation);
  if (!config) {
    std::cerr << kFatalMessage << ": " << config.error() << "\n";
    return 1;
  }
  if (!toursOrigin.empty()) config.value().toursOrigin = std::string(toursOrigin);

  std::unique_ptr<DesktopShell> shell = makeDesktopShell();
  if (!shell) {
    std::cerr << kFatalMessage << ": this build has no desktop window\n";
    return 1;
  }

  // 2. The shell services (update installer, process, file dialog first), as far as permitted.
  BridgeRouter router(newCallerKey());
  if (permitted(config.value(), "updater")) {
    router.registerService("updater", updaterService(config.value().updates, shell->mainThreadQueue()));
  }
  if (permitted(config.value(), "process")) {
    // Imports under way stop first and remove their temporary files: the new program knows nothing of them.
    router.registerService("process", processService(*shell, arguments, [shell = shell.get()] { shell->imports().close(); }));
  }
  if (permitted(config.value(), "dialog")) router.registerService("dialog", dialogService(*shell));
  if (permitted(config.value(), "window")) router.registerService("window", windowService(*shell));
  if (permitted(config.value(), "credentials")) {
    router.registerService("credentials", credentialService(shell->mainThreadQueue()));
  }
  if (permitted(config.value(), "import")) router.registerService("import", importService(*shell, shell->imports()));

  // 3. The command table.
  router.registerCommands(makeCommandTable(HostEnvironment::fromPlatform()));

  // 4. Set-up once the window exists; 5. the event loop.
  const WindowConfig& window = config.value().window;
  std::optional<int> exitCode = shell->run(config.value(), router, [&shell, &window] {
    shell->setWindowTitle(window.label, window.title);
  });
  if (!exitCode) {
    std::cerr << kFatalMessage << "\n";
    return 1;
  }
  return *exitCode;
}

}  // namespace orivex::shell
