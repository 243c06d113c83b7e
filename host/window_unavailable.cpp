#include <iostream>

#include "host/window_launch.h"

// The Windows build has no window yet (it needs the WebView2 shell): the program answers the command
// line only and says so when asked for the window.
int openStudioWindow(int, char**) {
  std::cerr << "The studio window is not available in this build; use invoke or serve\n";
  return 2;
}
