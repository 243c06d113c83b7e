#pragma once

#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"

// Media files in a project's assets/ folder.
namespace orivex::store {

// Decodes the request's Base64 bytes and writes them, flat, to
// <project folder>/assets/<storedAssetFileName(fileName)>, replacing a file of
// that name. Adds the project folder to readableFolders(). The bytes go
// through a temporary file that replaces the target only when all of them are
// written, so a refused text or a failed write leaves an earlier file intact.
Result<SavedAsset> saveImportedAsset(std::string_view projectPath, std::string_view fileName,
                                     std::string_view base64Contents);
Result<SavedAsset> saveImportedAsset(const ImportedAssetRequest& request);

// Reads a file below the project folder, named by a path that passes
// safePackageRelativePath, and answers its bytes in Base64.
Result<ProjectAssetContents> readProjectAsset(const ProjectAssetRequest& request);

}  // namespace orivex::store
