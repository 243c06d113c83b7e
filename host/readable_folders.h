#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace orivex {

// The folders the web view may load files from through the path-to-URL
// conversion, and that read_project_asset may read below. The command layer
// adds a project folder once a load, save, import or create in it has
// succeeded; the shell asks allows() before it serves a file. Folders that
// would open up the whole disk or the whole home folder are never added.
// Safe to use from any thread.
class ReadableFolders {
 public:
  // home is the user's home folder: it and every folder above it (so also
  // "/") are refused.
  explicit ReadableFolders(std::filesystem::path home);

  // Adds a folder (and everything below it), stored in its weakly canonical
  // form; it need not exist yet. Answers false, adding nothing, for "/", the
  // home folder or one of its ancestors (also when reached through links or
  // "..") and for a path that cannot be made absolute.
  bool allow(const std::filesystem::path& folder);

  // True when the file exists and its canonical path (links resolved) lies at
  // or below one of the allowed folders.
  bool allows(const std::filesystem::path& file) const;

  std::vector<std::filesystem::path> folders() const;

 private:
  std::filesystem::path home_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

// The process-wide registry, protecting the home folder named by $HOME.
ReadableFolders& readableFolders();

}  // namespace orivex
