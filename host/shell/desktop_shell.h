#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/shell/app_config.h"
#include "host/shell/asset_import.h"
#include "host/shell/bridge_router.h"

// The desktop window behind a small interface: GTK + WebKitGTK on Linux (gtk_shell.cpp); a WebView2
// shell for Windows implements the same interface beside it.
namespace orivex::shell {

class DesktopShell : public ShellWindow {
 public:
  // Starts the toolkit, opens the main window with the start page (under automation: when the
  // WebDriver session asks for it), calls `onReady` once when the window exists, and runs the event
  // loop until the window closes or the page ends the process. Returns the exit code, or none when
  // the shell cannot start.
  virtual std::optional<int> run(const AppConfig& config, const BridgeRouter& router, std::function<void()> onReady) = 0;

  // Sets the title of the window with this label; false when there is no such window.
  virtual bool setWindowTitle(std::string_view label, const std::string& title) = 0;

  // The files picked in the window's dialog and the imports under way (see asset_import.h).
  virtual Imports& imports() = 0;
};

std::unique_ptr<DesktopShell> makeDesktopShell();

// The program with no arguments (or only --automation): builds the configuration, registers the shell
// services and the command table, opens the window and runs until it closes. A test build may name
// another tours service for the page to reach (`toursOrigin`); empty keeps the build's.
int runDesktopApp(int argc, char** argv, std::string_view toursOrigin = {});

}  // namespace orivex::shell
