/*
 * Saves, loads and deletes project files named by a path text. Each entry point passes that text
 * through validateProjectFilePath before touching the disk and returns the first failure as an
 * error. Loading shares readProjectFileText with the project listing, while deletion adds a name
 * check so that ordinary project files stay out of its reach.
 */
#include "store/project_files.h"

#include "store/file_io.h"
#include "store/path_rules.h"
#include "core/utf8.h"

namespace orivex::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecoverySuffix = ".recovery.json";

bool isRecoverySnapshotName(const fs::path& name) {
  const std::u8string utf8 = name.u8string();
  const std::string text(utf8.begin(), utf8.end());
  // The length test must come before the subtraction below, which is unsigned and would wrap for a
  // shorter name, making substr throw.
  if (text.empty() || !utf8::isValid(text) || text.size() < kRecoverySuffix.size()) return false;
  std::string tail = text.substr(text.size() - kRecoverySuffix.size());
  // For "Project.Recovery.JSON" (21 bytes) the tail starts at byte 7, and ".Recovery.JSON" folds
  // to the 14-byte suffix.
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == kRecoverySuffix;
}

}  // namespace

Result<InProjectFolder<ProjectFile>> saveProjectFile(const ProjectFileRequest& request) {
  Result<fs::path> path = validateProjectFilePath(request.path);
  if (!path) return path.error();
  // Both checks run before create_directories, so a refused path creates no folders.
  if (Status usable = checkPathText(path.value()); !usable) return usable.error();
  // A bare name such as "project.json" has an empty parent, so there is no folder to create.
  if (path.value().has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.value().parent_path(), error);
    if (error) return filesystemError(error);
  }
  if (Status written = writeFileAtomically(path.value(), request.contents); !written) return written.error();
  return InProjectFolder<ProjectFile>{{pathText(path.value()), request.contents}, path.value().parent_path()};
}

Result<InProjectFolder<ProjectFile>> loadProjectFile(std::string_view text) {
  Result<fs::path> path = validateProjectFilePath(text);
  if (!path) return path.error();
  if (Status usable = checkPathText(path.value()); !usable) return usable.error();
  Result<std::string> contents = readProjectFileText(path.value());
  if (!contents) return contents.error();
  return InProjectFolder<ProjectFile>{{pathText(path.value()), std::move(contents).value()}, path.value().parent_path()};
}

Result<std::string> readProjectFileText(const fs::path& file) {
  // A project folder from someone else may hold a link, FIFO or device named
  // project.json: only a regular file of a sane size is read.
  Result<std::string> contents = readFileBytes(file, {.followLink = false, .maxBytes = kMaxProjectFileBytes});
  if (!contents) return contents.error();
  if (!utf8::isValid(contents.value())) return CommandError::filesystem("stream did not contain valid UTF-8");
  return contents;
}

Status deleteRecoveryFile(std::string_view text) {
  Result<fs::path> path = validateProjectFilePath(text);
  if (!path) return path.error();
  // Names without a .json ending have already failed validation with a different error.
  if (!isRecoverySnapshotName(path.value().filename())) {
    return CommandError::filesystem("Only recovery snapshots (*.recovery.json) can be deleted this way");
  }
  return removeFileIfPresent(path.value());
}

}  // namespace orivex::store
