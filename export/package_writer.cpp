/*
 * Builds an export package on disk from one request. Asset sources are resolved and the
 * destination is checked against the project's own media before the first write; then
 * PackageFolder does the writing, from the emptied assets folder to the plug-in files, and the
 * archive is made last from the finished folder. Steps hand on Result or Status values, and the
 * first error is returned at once, with no rollback. The resolved sources form a list that runs
 * parallel to the request's assets.
 */
#include "export/package_writer.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/utf8.h"
#include "export/package_folder.h"
#include "export/project_sources.h"
#include "export/zip_archive.h"
#include "store/base64.h"
#include "store/path_rules.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Control characters U+0001 to U+001F (U+0000 is refused on its own).
bool hasControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Bytes from 0x80 up pass whether char is signed (negative, below 1) or unsigned (above 0x1F),
    // so UTF-8 names are not refused here.
    if (c >= '\x01' && c <= '\x1F') return true;
  }
  return false;
}

CommandError systemError(int error) { return CommandError::filesystem(std::system_category().message(error)); }

// The path may hold invalid UTF-8, so it is repaired for the message.
CommandError unsafeRelativePath(std::string_view path) {
  return CommandError::invalidAssetContents("Unsafe relative path in export package: " + toValidUtf8(path));
}

// The source files of the request's assets, resolved inside the project
// folder before anything is written; nothing for an asset given as Base64.
struct ResolvedSources {
  std::optional<ProjectSources> project;
  std::vector<std::optional<fs::path>> files;
};

Result<ResolvedSources> resolveSources(const ExportPackageRequest& request) {
  ResolvedSources resolved;
  if (request.projectPath) {
    Result<ProjectSources> project = ProjectSources::forProject(*request.projectPath);
    if (!project) return project.error();
    resolved.project = std::move(project).value();
  }
  for (const ExportPackageAsset& asset : request.assets) {
    if (!asset.sourcePath) {
      // An empty entry keeps files[i] in step with assets[i]; the export loop relies on that.
      resolved.files.emplace_back();
      continue;
    }
    if (!resolved.project) {
      return CommandError::filesystem("No project folder to copy the asset from: " + toValidUtf8(*asset.sourcePath));
    }
    Result<fs::path> file = resolved.project->resolve(*asset.sourcePath);
    if (!file) return file.error();
    resolved.files.emplace_back(std::move(file).value());
  }
  return resolved;
}

// The writer empties <destination>/assets. That must never be the project's
// own assets folder, nor a folder above it or holding a source: the media
// would be gone before they were copied.
Status refuseEmptyingProjectMedia(const fs::path& destination, const ResolvedSources& sources) {
  // Without a project no asset has a sourcePath at this point, since resolveSources has refused
  // that, so there is nothing to compare.
  if (!sources.project) return Done{};
  std::error_code error;
  // weakly_canonical resolves links and dots in the part of the path that exists and accepts a
  // destination not made yet. "assets" is added afterwards, so a link of that name stays
  // unresolved: freshFolder would remove the link, not its target.
  const fs::path assets = fs::weakly_canonical(destination, error) / "assets";
  if (error) return CommandError::filesystem(error.message());
  // With the project in Out/assets and the destination Out, assets is Out/assets and the project's
  // media folder Out/assets/assets lies inside it, so the export is refused.
  bool holdsMedia = isInside(sources.project->folder() / "assets", assets);
  for (const std::optional<fs::path>& file : sources.files) holdsMedia = holdsMedia || (file && isInside(*file, assets));
  if (holdsMedia) {
    return CommandError::filesystem(
        "The export folder's assets folder holds the project's own media; choose another export folder");
  }
  return Done{};
}

Status writeAsset(PackageFolder& package, const ExportPackageAsset& asset, const std::string& fileName,
                  const std::optional<fs::path>& source) {
  const std::string target = "assets/" + fileName;
  const CommandError duplicate =
      CommandError::invalidAssetContents("Two assets share a file name in export package: " + fileName);
  if (source) {
    // The source is opened before the target is created, so a source that fails leaves no empty
    // file behind.
    Result<FileDescriptor> fd = ProjectSources::open(*source, *asset.sourcePath);
    if (!fd) return fd.error();
    return package.createFileFrom(target, fd.value().get(), duplicate);
  }
  // Decoded in full first, so bad Base64 creates no file.
  Result<std::string> bytes = store::decodeBase64(asset.base64Contents);
  if (!bytes) return bytes.error();
  return package.createFile(target, bytes.value(), duplicate);
}

// Contents are decoded before the path is judged, so when both are bad the Base64 error is the one
// reported. Unlike assets, a repeated path is no error: replaceFile lets the later entry win.
Status writePluginFile(PackageFolder& package, const ExportPluginFile& file) {
  Result<std::string> bytes = store::decodeBase64(file.base64Contents);
  if (!bytes) return bytes.error();
  Result<std::string> relative = store::safePackageRelativePath(file.relativePath);
  if (!relative) return relative.error();
  // A sub-folder that is a link (to anywhere) is refused with the same text.
  return package.replaceFile(relative.value(), bytes.value(), unsafeRelativePath(file.relativePath));
}

}  // namespace

Result<std::string> safePackageFileName(std::string_view name) {
  const std::string_view trimmed = store::trimUnicodeWhiteSpace(name);
  // The search for ".." also refuses names such as "x..json", not just the parent folder.
  const bool unsafe = trimmed.empty() || trimmed == "." || trimmed == ".." ||
                      trimmed.find_first_of("/\\:") != std::string_view::npos ||
                      trimmed.find("..") != std::string_view::npos || hasNul(trimmed) || hasControlCharacter(trimmed);
  if (unsafe) return CommandError::invalidAssetContents("Unsafe file name in export package: " + std::string(name));
  return std::string(trimmed);
}

Result<ExportResult> exportProjectPackage(const ExportPackageRequest& request) {
  // A NUL byte would cut the path short in every system call and so point the
  // removal of assets/ at another folder.
  if (hasNul(request.destinationDir)) return systemError(EINVAL);
  const fs::path destination = pathFromText(request.destinationDir);

  Result<ResolvedSources> sources = resolveSources(request);
  if (!sources) return sources.error();
  if (Status kept = refuseEmptyingProjectMedia(destination, sources.value()); !kept) return kept.error();

  Result<PackageFolder> package = PackageFolder::open(destination);
  if (!package) return package.error();
  // From here on the destination has changed: a later failure, even a refused project name, leaves
  // assets/ already emptied.
  if (Status fresh = package.value().freshFolder("assets"); !fresh) return fresh.error();

  Result<std::string> projectFileName = safePackageFileName(request.projectFileName);
  if (!projectFileName) return projectFileName.error();
  // Serves as the link refusal for both files below; their names hold no slash, so the walk meets
  // no sub-folder.
  const CommandError unsafeName =
      CommandError::invalidAssetContents("Unsafe file name in export package: " + request.projectFileName);
  if (Status written = package.value().replaceFile(projectFileName.value(), request.projectContents, unsafeName);
      !written) {
    return written.error();
  }
  if (Status written = package.value().replaceFile("index.html", request.playerHtml, unsafeName); !written) {
    return written.error();
  }

  ExportResult result;
  result.fileName = projectFileName.value();
  for (std::size_t i = 0; i < request.assets.size(); ++i) {
    const ExportPackageAsset& asset = request.assets[i];
    Result<std::string> fileName = safePackageFileName(asset.fileName);
    if (!fileName) return fileName.error();
    if (Status written = writeAsset(package.value(), asset, fileName.value(), sources.value().files[i]); !written) {
      return written.error();
    }
    ++result.assetCount;
  }
  for (const ExportPluginFile& file : request.pluginFiles) {
    if (Status written = writePluginFile(package.value(), file); !written) return written.error();
  }
  if (request.createZip) {
    // The archive is made from the folder as it stands on disk, so files left from an earlier
    // export go into it too.
    const fs::path archivePath = archivePathFor(destination);
    if (Status archived = writePackageArchive(destination, archivePath); !archived) return archived.error();
    result.zipPath = pathText(archivePath);
  }
  return result;
}

}  // namespace orivex::exporter
