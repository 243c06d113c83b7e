#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/command_args.h"
#include "core/json.h"
#include "core/utf8.h"

// The request and result records of the command table. Field names are the
// camelCase keys the page sends and receives.
namespace orivex {

struct ProjectFileRequest {
  std::string path;
  std::string contents;
  static ProjectFileRequest decode(const ArgReader& in);
};

struct ImportedAssetRequest {
  std::string projectPath;
  std::string fileName;
  std::string base64Contents;
  static ImportedAssetRequest decode(const ArgReader& in);
};

struct ProjectAssetRequest {
  std::string projectPath;
  std::string relativePath;
  static ProjectAssetRequest decode(const ArgReader& in);
};

struct ExportPackageAsset {
  std::string fileName;
  std::string base64Contents;             // absent counts as the empty text
  // When present, the bytes are copied from this "/"-separated path below the
  // project folder (the asset's relativePath).
  std::optional<std::string> sourcePath;
  static ExportPackageAsset decode(const ArgReader& in);
};

struct ExportPluginFile {
  std::string relativePath;
  std::string base64Contents;
  static ExportPluginFile decode(const ArgReader& in);
};

struct ExportPackageRequest {
  std::string destinationDir;
  // The project file whose folder holds the assets' source files; needed only
  // when an asset names a sourcePath.
  std::optional<std::string> projectPath;
  std::string projectFileName;
  std::string projectContents;
  std::string playerHtml;
  std::vector<ExportPackageAsset> assets;
  std::vector<ExportPluginFile> pluginFiles;
  bool removeBranding = false;
  bool createZip = false;
  static ExportPackageRequest decode(const ArgReader& in);
};

struct AppInfo {
  std::string name;
  std::string version;
  std::string platform;
  Json toJson() const;
};

struct ProjectSummary {
  std::string path;
  std::string name;
  std::uint64_t sceneCount = 0;
  std::uint64_t updatedAt = 0;  // seconds since 1970-01-01 UTC; 0 when unknown
  Json toJson() const;
};

struct ProjectFile {
  std::string path;
  std::string contents;
  Json toJson() const;
};

struct SavedAsset {
  std::string absolutePath;
  std::string relativePath;
  std::uint64_t sizeBytes = 0;
  Json toJson() const;
};

struct ProjectAssetContents {
  std::string base64Contents;
  Json toJson() const;
};

struct ExportResult {
  std::string fileName;
  std::uint64_t assetCount = 0;
  std::optional<std::string> zipPath;
  Json toJson() const;
};

// The platform's text of a path for a result record; bytes that are not valid
// UTF-8 become U+FFFD replacement characters.
std::string pathText(const std::filesystem::path& path);

// The path a UTF-8 text from the page names (on Windows the text is converted to UTF-16, never read
// in the system's legacy code page).
std::filesystem::path pathFromText(std::string_view text);

}  // namespace orivex
