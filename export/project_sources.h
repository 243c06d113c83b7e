#pragma once

#include <filesystem>
#include <string_view>

#include "core/command_error.h"
#include "core/file_descriptor.h"

// The files an export copies out of the project folder. A tour document may
// come from anyone, so the paths it names are confined: only regular files
// inside the project folder, after every link is resolved, are ever read.
namespace orivex::exporter {

class ProjectSources {
 public:
  // The folder of the project file (project file path rule), in canonical form.
  // Failure: the rule's refusal, or Filesystem with the system's message.
  static Result<ProjectSources> forProject(std::string_view projectPath);

  // The canonical file a "/"-separated path below the project folder names.
  // Refused: a path the relative-path rule refuses (absolute ones included),
  // InvalidAssetContents "Unsafe relative path in export package: <path>"; a
  // file that resolves outside the project folder, Filesystem "Asset file lies
  // outside the project folder: <path>"; a missing file, Filesystem "Asset file
  // not found: <path>".
  Result<std::filesystem::path> resolve(std::string_view relativePath) const;

  // Opens a resolved file for reading without blocking on a FIFO or following
  // a link swapped in since; anything but a regular file is refused with
  // Filesystem "Asset file not found: <path>".
  static Result<FileDescriptor> open(const std::filesystem::path& resolved, std::string_view relativePath);

  const std::filesystem::path& folder() const { return folder_; }

 private:
  explicit ProjectSources(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path folder_;
};

// Component-wise prefix test: true when path is folder or lies below it.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace orivex::exporter
