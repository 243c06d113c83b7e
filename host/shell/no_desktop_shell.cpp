// Builds without a desktop window (ORIVEX_BUILD_SHELL=OFF): the program says so and exits.
#include "host/shell/desktop_shell.h"

namespace orivex::shell {

std::unique_ptr<DesktopShell> makeDesktopShell() { return nullptr; }

}  // namespace orivex::shell
