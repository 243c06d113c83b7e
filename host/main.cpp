#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "host/app_identity.h"
#include "host/commands.h"
#include "host/shell/desktop_shell.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  orivex-studio                     open the studio window\n"
    "  orivex-studio --automation        open the window for a WebKitWebDriver session\n"
    "  orivex-studio invoke NAME JSON    run one command and print its JSON result\n";

// `invoke NAME JSON`: exit 0 with the result on stdout, 1 with the command's
// error text on stderr, 2 when the call itself is malformed.
int runInvoke(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "invoke needs a command name and one JSON argument object\n" << kUsage;
    return 2;
  }
  orivex::Json args;
  try {
    args = orivex::Json::parse(argv[3]);
  } catch (const orivex::Json::parse_error& error) {
    std::cerr << "The arguments are not valid JSON: " << error.what() << "\n";
    return 2;
  }
  orivex::CommandTable table = orivex::makeCommandTable(orivex::HostEnvironment::fromPlatform());
  orivex::CommandOutcome outcome = table.invoke(argv[2], args);
  switch (outcome.status) {
    case orivex::CommandOutcome::Status::Ok:
      std::cout << outcome.result.dump() << "\n";
      return 0;
    case orivex::CommandOutcome::Status::Failed:
      std::cerr << outcome.errorText << "\n";
      return 1;
    default:
      std::cerr << outcome.errorText << "\n";
      return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "invoke") return runInvoke(argc, argv);
  // No arguments (or only --automation, for a WebDriver session): the studio window.
  bool window = true;
  for (int i = 1; i < argc; ++i) window = window && std::string_view(argv[i]) == "--automation";
  if (window) return orivex::shell::runDesktopApp(argc, argv);
  std::cerr << kUsage;
  return 2;
}
