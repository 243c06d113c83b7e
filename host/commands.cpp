#include "host/commands.h"

#include "host/app_identity.h"
#include "host/command_records.h"
#include "platform/known_folders.h"

namespace orivex {

HostEnvironment HostEnvironment::fromPlatform() {
  HostEnvironment environment;
  environment.documentsDir = platform::documentsDir();
  environment.localAppDataDir = platform::localAppDataDir();
  return environment;
}

namespace {

AppInfo appInfo() {
  return {std::string(identity::kProductName), std::string(identity::kVersion), std::string(identity::kPlatform)};
}

}  // namespace

CommandTable makeCommandTable(const HostEnvironment& environment) {
  (void)environment;
  CommandTable table;
  table.add("get_app_info", [](const ArgReader&) -> Result<Json> { return appInfo().toJson(); });
  return table;
}

}  // namespace orivex
