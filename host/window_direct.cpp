#include "host/shell/desktop_shell.h"
#include "host/window_launch.h"

int openStudioWindow(int argc, char** argv) { return orivex::shell::runDesktopApp(argc, argv); }
