#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"
#include "store/in_project_folder.h"

// Media files in a project's assets/ folder.
namespace orivex::store {

// Decodes the request's Base64 bytes and writes them, flat, to
// <project folder>/assets/<storedAssetFileName(fileName)>, replacing a file of
// that name (a link of that name is replaced, never written through). The
// bytes go through a temporary file that replaces the target only when all of
// them are written, so a refused text or a failed write leaves an earlier
// file intact. An assets/ that is a link (or anything but a folder) is refused.
Result<InProjectFolder<SavedAsset>> saveImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                      std::string_view base64Contents);
Result<InProjectFolder<SavedAsset>> saveImportedAsset(const ImportedAssetRequest& request);

// Answers whether a project folder may be read from (one this session opened or created).
using FolderCheck = std::function<bool(const std::filesystem::path& folder)>;

// Reads a regular file below the project folder, named by a path that passes
// safePackageRelativePath, and answers its bytes in Base64. Refused unless
// mayRead accepts the project folder and the file, with every link resolved,
// still lies inside that folder.
Result<ProjectAssetContents> readProjectAsset(const ProjectAssetRequest& request, const FolderCheck& mayRead);

}  // namespace orivex::store
