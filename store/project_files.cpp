#include "store/project_files.h"

#include "core/readable_folders.h"
#include "store/file_io.h"
#include "store/path_rules.h"
#include "core/utf8.h"

namespace orivex::store {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecoverySuffix = ".recovery.json";

// Lets the web view read the project folder; a path without a folder adds nothing.
void allowProjectFolder(const fs::path& projectFile) {
  if (projectFile.has_parent_path()) readableFolders().allow(projectFile.parent_path());
}

bool isRecoverySnapshotName(const fs::path& name) {
  const std::string& text = name.native();
  if (text.empty() || !utf8::isValid(text) || text.size() < kRecoverySuffix.size()) return false;
  std::string tail = text.substr(text.size() - kRecoverySuffix.size());
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == kRecoverySuffix;
}

}  // namespace

Result<ProjectFile> saveProjectFile(const ProjectFileRequest& request) {
  Result<fs::path> path = validateProjectFilePath(request.path);
  if (!path) return path.error();
  if (Status usable = checkPathText(path.value()); !usable) return usable.error();
  allowProjectFolder(path.value());
  if (path.value().has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.value().parent_path(), error);
    if (error) return filesystemError(error);
  }
  if (Status written = writeFileAtomically(path.value(), request.contents); !written) return written.error();
  return ProjectFile{pathText(path.value()), request.contents};
}

Result<ProjectFile> loadProjectFile(std::string_view text) {
  Result<fs::path> path = validateProjectFilePath(text);
  if (!path) return path.error();
  if (Status usable = checkPathText(path.value()); !usable) return usable.error();
  allowProjectFolder(path.value());
  Result<std::string> contents = readFileBytes(path.value());
  if (!contents) return contents.error();
  if (!utf8::isValid(contents.value())) return CommandError::filesystem("stream did not contain valid UTF-8");
  return ProjectFile{pathText(path.value()), std::move(contents).value()};
}

Status deleteRecoveryFile(std::string_view text) {
  Result<fs::path> path = validateProjectFilePath(text);
  if (!path) return path.error();
  if (!isRecoverySnapshotName(path.value().filename())) {
    return CommandError::filesystem("Only recovery snapshots (*.recovery.json) can be deleted this way");
  }
  return removeFileIfPresent(path.value());
}

}  // namespace orivex::store
