/*
 * Keeps a mutex-guarded list of folders and answers whether a file lies inside one of them.
 * allow() stores a resolved path and allows() resolves the file before contains() compares the two
 * by component, so a link or ".." in the file's path is judged by where it leads.
 */
#include "core/readable_folders.h"

#include <algorithm>
#include <system_error>

namespace orivex {

namespace {

// Component-wise prefix test; "/a/b" contains "/a/b/c" but not "/a/bc".
bool contains(const std::filesystem::path& folder, const std::filesystem::path& file) {
  auto f = folder.begin(), p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty last element of a path ending in "/"
    if (p == file.end() || *f != *p) return false;
  }
  return true;
}

}  // namespace

void ReadableFolders::allow(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  // Fallback when the path cannot be resolved: "." and ".." are removed by text alone and links
  // stay.
  if (error) canonical = absolute.lexically_normal();
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), canonical) == folders_.end()) folders_.push_back(canonical);
}

bool ReadableFolders::allows(const std::filesystem::path& file) const {
  std::error_code error;
  // Resolved before locking, so slow disk access does not hold up other threads.
  const std::filesystem::path canonical = std::filesystem::canonical(file, error);
  if (error) return false;
  std::lock_guard lock(mutex_);
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const std::filesystem::path& folder) { return contains(folder, canonical); });
}

std::vector<std::filesystem::path> ReadableFolders::folders() const {
  std::lock_guard lock(mutex_);
  return folders_;
}

ReadableFolders& readableFolders() {
  static ReadableFolders registry;
  return registry;
}

}  // namespace orivex
