#include "host/readable_folders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace orivex {

namespace fs = std::filesystem;

namespace {

// Component-wise prefix test; "/a/b" contains "/a/b/c" but not "/a/bc".
bool contains(const fs::path& folder, const fs::path& file) {
  auto f = folder.begin(), p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty last element of a path ending in "/"
    if (p == file.end() || *f != *p) return false;
  }
  return true;
}

// The absolute form with links, "." and ".." resolved as far as the path exists.
std::optional<fs::path> resolved(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return std::nullopt;
  fs::path canonical = fs::weakly_canonical(absolute, error);
  if (error) return absolute.lexically_normal();
  return canonical;
}

}  // namespace

ReadableFolders::ReadableFolders(fs::path home) : home_(resolved(home).value_or(fs::path("/"))) {}

bool ReadableFolders::allow(const fs::path& folder) {
  const std::optional<fs::path> canonical = resolved(folder);
  // An ancestor of the home folder (or the home folder itself) contains it;
  // "/" contains every path, so it is refused whatever home is.
  if (!canonical || contains(*canonical, home_)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), *canonical) == folders_.end()) folders_.push_back(*canonical);
  return true;
}

bool ReadableFolders::allows(const fs::path& file) const {
  std::error_code error;
  const fs::path canonical = fs::canonical(file, error);
  if (error) return false;
  std::lock_guard lock(mutex_);
  return std::any_of(folders_.begin(), folders_.end(), [&](const fs::path& folder) { return contains(folder, canonical); });
}

std::vector<fs::path> ReadableFolders::folders() const {
  std::lock_guard lock(mutex_);
  return folders_;
}

ReadableFolders& readableFolders() {
  static ReadableFolders registry = [] {
    const char* home = std::getenv("HOME");
    return ReadableFolders(home != nullptr && *home != '\0' ? fs::path(home) : fs::path("/"));
  }();
  return registry;
}

}  // namespace orivex
