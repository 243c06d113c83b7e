#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/expected.h"
#include "host/shell/resource_table.h"
#include "host/update/update_installer.h"

namespace orivex::shell {

struct WindowConfig {
  std::string label;      // "main"
  std::string title;      // "Orivex Studio"
  std::string startPage;  // "index.html", served from the embedded resources
  int width = 0;          // logical pixels
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
};

// Everything the shell needs to start, assembled before the window opens.
struct AppConfig {
  std::string productName;
  std::string identifier;
  std::string version;
  WindowConfig window;
  std::shared_ptr<const ResourceTable> resources;
  // The shell services the page may call, in the order they are registered.
  std::vector<std::string> services;
  update::UpdateSettings updates;
  std::filesystem::path webDataDir;   // the web view's own storage (the editor's local storage)
  std::filesystem::path webCacheDir;
  bool automation = false;            // the window may be driven by WebKitWebDriver
  std::string toursOrigin;            // the tours service the editor page may fetch from
};

// The configuration record (identity, window, embedded resources, service permissions, update settings).
AppConfig buildAppConfig(bool automation);

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it. Fails when the
// thread cannot be created or the build fails.
Expected<AppConfig> buildAppConfigOnThread(bool automation);

}  // namespace orivex::shell
