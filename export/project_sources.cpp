/*
 * Turns the paths a project names into files below the project folder. The folder is made
 * canonical once, in forProject; resolve then makes each file canonical and compares the two, and
 * open takes the resolved path. The comparison relies on both sides being free of links and dot
 * components.
 */
#include "export/project_sources.h"

#include <string>
#include <system_error>

#include "core/utf8.h"
#include "core/command_records.h"
#include "store/file_io.h"
#include "store/path_rules.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

CommandError notFound(std::string_view relativePath) {
  return CommandError::filesystem("Asset file not found: " + toValidUtf8(relativePath));
}

}  // namespace

// Comparing components keeps "/a/bc" out of "/a/b", which a plain string prefix would let in.
// Equal paths count as inside.
bool isInside(const fs::path& path, const fs::path& folder) {
  auto pathIt = path.begin();
  for (auto folderIt = folder.begin(); folderIt != folder.end(); ++folderIt, ++pathIt) {
    if (pathIt == path.end() || *pathIt != *folderIt) return false;
  }
  return true;
}

Result<ProjectSources> ProjectSources::forProject(std::string_view projectPath) {
  Result<fs::path> projectFile = store::validateProjectFilePath(projectPath);
  if (!projectFile) return projectFile.error();
  // System calls end a path at the first NUL, so a longer name would silently stand for a shorter
  // one.
  if (projectFile.value().native().find('\0') != std::string::npos) {
    return CommandError::filesystem(std::make_error_code(std::errc::invalid_argument).message());
  }
  // A bare file name has no parent, and canonical fails on an empty path.
  const fs::path folder = projectFile.value().has_parent_path() ? projectFile.value().parent_path() : fs::path(".");
  std::error_code error;
  fs::path canonical = fs::canonical(folder, error);
  if (error) return CommandError::filesystem(error.message());
  return ProjectSources(std::move(canonical));
}

Result<fs::path> ProjectSources::resolve(std::string_view relativePath) const {
  Result<std::string> checked = store::safePackageRelativePath(relativePath);
  if (!checked) return checked.error();
  std::error_code error;
  fs::path file = fs::canonical(folder_ / pathFromText(checked.value()), error);
  if (error) return notFound(relativePath);
  // isInside accepts the folder itself, so that case is refused separately.
  if (!isInside(file, folder_) || file == folder_) {
    return CommandError::filesystem("Asset file lies outside the project folder: " + toValidUtf8(relativePath));
  }
  return file;
}

Result<FileDescriptor> ProjectSources::open(const fs::path& resolved, std::string_view relativePath) {
  Result<store::OpenedFile> file = store::openRegularFile(resolved);
  if (!file) return notFound(relativePath);
  return std::move(file.value().fd);
}

}  // namespace orivex::exporter
