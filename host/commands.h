#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/command_table.h"
#include "host/readable_folders.h"

namespace orivex {

// What the commands need from the world around them. The defaults come from
// the platform; tests point them at temporary folders and a fake launcher.
struct HostEnvironment {
  std::filesystem::path documentsDir;
  std::filesystem::path localAppDataDir;
  // Hands an already-checked address to the system's default handler;
  // failure carries the system's message. Tests put a fake here.
  std::function<Status(const std::string& url)> launchUrl;
  // The folders the web view and read_project_asset may read from: a project
  // folder is added once a command in it has succeeded. Tests give their own.
  ReadableFolders* readable = &readableFolders();

  static HostEnvironment fromPlatform();
};

// The fourteen commands the editor calls, bound to one environment.
CommandTable makeCommandTable(const HostEnvironment& environment);

}  // namespace orivex
