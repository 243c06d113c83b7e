#include "export/package_writer.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "export/zip_archive.h"
#include "store/base64.h"
#include "store/file_io.h"
#include "store/path_rules.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

CommandError systemError(int error) { return CommandError::filesystem(std::system_category().message(error)); }

// Component-wise prefix test on canonical paths.
bool isInside(const fs::path& path, const fs::path& folder) {
  auto pathIt = path.begin();
  for (auto folderIt = folder.begin(); folderIt != folder.end(); ++folderIt, ++pathIt) {
    if (pathIt == path.end() || *pathIt != *folderIt) return false;
  }
  return true;
}

// Removes whatever folder (or link) is at assets/ and creates it afresh; a
// plain file of that name is not removed and fails the export.
Status freshAssetsFolder(const fs::path& assets) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(assets, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status) && !fs::is_symlink(status)) return systemError(ENOTDIR);
    fs::remove_all(assets, error);
    if (error) return CommandError::filesystem(error.message());
  }
  fs::create_directories(assets, error);
  if (error) return CommandError::filesystem(error.message());
  return Done{};
}

Status copyAsset(const std::string& sourcePath, const fs::path& target) {
  std::error_code error;
  if (hasNul(sourcePath) || !fs::is_regular_file(fs::path(sourcePath), error)) {
    return CommandError::filesystem("Asset file not found: " + sourcePath);
  }
  fs::copy_file(fs::path(sourcePath), target, fs::copy_options::overwrite_existing, error);
  if (error) return CommandError::filesystem(error.message());
  return Done{};
}

// Writes one plug-in file below the package folder, creating its sub-folders.
// Folders that already exist there must not lead out of the package (a link
// to elsewhere); such a path is refused before anything is written.
Status writePluginFile(const fs::path& destination, const ExportPluginFile& file) {
  Result<std::string> bytes = store::decodeBase64(file.base64Contents);
  if (!bytes) return bytes.error();
  Result<std::string> relative = store::safePackageRelativePath(file.relativePath);
  if (!relative) return relative.error();
  const fs::path target = destination / fs::path(relative.value());
  std::error_code error;
  const fs::path root = fs::weakly_canonical(destination, error);
  if (error) return CommandError::filesystem(error.message());
  const fs::path parent = fs::weakly_canonical(target.parent_path(), error);
  if (error) return CommandError::filesystem(error.message());
  if (!isInside(parent, root)) {
    return CommandError::invalidAssetContents("Unsafe relative path in export package: " + file.relativePath);
  }
  fs::create_directories(target.parent_path(), error);
  if (error) return CommandError::filesystem(error.message());
  return store::writeFileInPlace(target, bytes.value());
}

}  // namespace

Result<std::string> safePackageFileName(std::string_view name) {
  const std::string_view trimmed = store::trimUnicodeWhiteSpace(name);
  const bool unsafe = trimmed.empty() || trimmed == "." || trimmed == ".." ||
                      trimmed.find_first_of("/\\:") != std::string_view::npos ||
                      trimmed.find("..") != std::string_view::npos || hasNul(trimmed);
  if (unsafe) return CommandError::invalidAssetContents("Unsafe file name in export package: " + std::string(name));
  return std::string(trimmed);
}

Result<ExportResult> exportProjectPackage(const ExportPackageRequest& request) {
  // A NUL byte would cut the path short in every system call and so point the
  // removal of assets/ at another folder.
  if (hasNul(request.destinationDir)) return systemError(EINVAL);
  const fs::path destination(request.destinationDir);

  if (Status fresh = freshAssetsFolder(destination / "assets"); !fresh) return fresh.error();

  Result<std::string> projectFileName = safePackageFileName(request.projectFileName);
  if (!projectFileName) return projectFileName.error();
  if (Status written = store::writeFileInPlace(destination / projectFileName.value(), request.projectContents);
      !written) {
    return written.error();
  }
  if (Status written = store::writeFileInPlace(destination / "index.html", request.playerHtml); !written) {
    return written.error();
  }

  ExportResult result;
  result.fileName = projectFileName.value();
  for (const ExportPackageAsset& asset : request.assets) {
    Result<std::string> fileName = safePackageFileName(asset.fileName);
    if (!fileName) return fileName.error();
    const fs::path target = destination / "assets" / fileName.value();
    if (asset.sourcePath) {
      if (Status copied = copyAsset(*asset.sourcePath, target); !copied) return copied.error();
    } else {
      Result<std::string> bytes = store::decodeBase64(asset.base64Contents);
      if (!bytes) return bytes.error();
      if (Status written = store::writeFileInPlace(target, bytes.value()); !written) return written.error();
    }
    ++result.assetCount;
  }
  for (const ExportPluginFile& file : request.pluginFiles) {
    if (Status written = writePluginFile(destination, file); !written) return written.error();
  }
  if (request.createZip) {
    const fs::path archivePath = archivePathFor(destination);
    if (Status archived = writePackageArchive(destination, archivePath); !archived) return archived.error();
    result.zipPath = pathText(archivePath);
  }
  return result;
}

}  // namespace orivex::exporter
