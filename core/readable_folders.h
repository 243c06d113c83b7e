#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace orivex {

// The folders the web view may load files from through the path-to-URL
// conversion. Saving or loading a project adds its folder for the rest of the
// run; the shell asks allows() before it serves a file. Safe to use from any
// thread.
class ReadableFolders {
 public:
  // Adds a folder (and everything below it). The folder is stored in its
  // weakly canonical form; it need not exist yet.
  void allow(const std::filesystem::path& folder);

  // True when the file exists and its canonical path (links resolved) lies at
  // or below one of the allowed folders.
  bool allows(const std::filesystem::path& file) const;

  std::vector<std::filesystem::path> folders() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

// The process-wide registry.
ReadableFolders& readableFolders();

}  // namespace orivex
