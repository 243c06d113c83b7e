#include "host/shell/desktop_shell.h"
#include "host/window_launch.h"

// A test build may point the page at a tours service on loopback (see host/CMakeLists.txt).
#ifndef ORIVEX_TEST_TOURS_ORIGIN
#define ORIVEX_TEST_TOURS_ORIGIN ""
#endif

int openStudioWindow(int argc, char** argv) {
  return orivex::shell::runDesktopApp(argc, argv, ORIVEX_TEST_TOURS_ORIGIN);
}
