#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/command_table.h"

namespace orivex {

// What the commands need from the world around them. The defaults come from
// the platform; tests point them at temporary folders and a fake launcher.
struct HostEnvironment {
  std::filesystem::path documentsDir;
  std::filesystem::path localAppDataDir;
  // Hands an already-checked address to the system's default handler;
  // failure carries the system's message. Tests put a fake here.
  std::function<Status(const std::string& url)> launchUrl;

  static HostEnvironment fromPlatform();
};

// The fourteen commands the editor calls, bound to one environment.
CommandTable makeCommandTable(const HostEnvironment& environment);

}  // namespace orivex
