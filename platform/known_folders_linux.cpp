/*
 * Works out the two per-user folders from environment variables, with fixed defaults below the
 * home folder; for documents, user-dirs.dirs is asked in between. Each call reads its sources
 * afresh, and no folder is created or checked for existence. The helpers pass an empty path around
 * to mean "not set".
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/known_folders.h"

namespace orivex::platform {

namespace {

std::filesystem::path envPath(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty variables give the same empty path, which also fails is_absolute(), so callers
  // need only one test.
  if (value == nullptr || *value == '\0') return {};
  return std::filesystem::path(value);
}

std::filesystem::path homeDir() {
  std::filesystem::path home = envPath("HOME");
  return home.empty() ? std::filesystem::path("/") : home;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/…" or an absolute path).
std::filesystem::path userDirsDocuments() {
  std::filesystem::path config = envPath("XDG_CONFIG_HOME");
  if (config.empty() || !config.is_absolute()) config = homeDir() / ".config";
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after the indentation, so a line commented out with '#' is
    // skipped.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      if (rest.empty() || rest == "/") return {};  // documents folder == home means "not configured"
      // relative_path() drops the leading slash: joining "/Docs" as it stands would replace the
      // home folder instead of extending it.
      return homeDir() / std::filesystem::path(rest).relative_path();
    }
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
  }
  return {};
}

}  // namespace

std::filesystem::path documentsDir() {
  std::filesystem::path fromEnv = envPath("XDG_DOCUMENTS_DIR");
  if (fromEnv.is_absolute()) return fromEnv;
  std::filesystem::path configured = userDirsDocuments();
  if (!configured.empty()) return configured;
  return homeDir() / "Documents";
}

std::filesystem::path localAppDataDir() {
  std::filesystem::path data = envPath("XDG_DATA_HOME");
  if (data.is_absolute()) return data;
  return homeDir() / ".local" / "share";
}

}  // namespace orivex::platform
