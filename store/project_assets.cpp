#include "store/project_assets.h"

#include <optional>

#include "core/readable_folders.h"
#include "store/base64.h"
#include "store/file_io.h"
#include "store/path_rules.h"

namespace orivex::store {

namespace fs = std::filesystem;

Result<SavedAsset> saveImportedAsset(std::string_view projectPath, std::string_view fileName,
                                     std::string_view base64Contents) {
  Result<fs::path> projectFile = validateProjectFilePath(projectPath);
  if (!projectFile) return projectFile.error();
  if (Status usable = checkPathText(projectFile.value()); !usable) return usable.error();
  const fs::path folder = projectFile.value().parent_path();
  if (!folder.empty()) readableFolders().allow(folder);

  const fs::path assets = folder / "assets";
  std::error_code error;
  fs::create_directories(assets, error);
  if (error) return filesystemError(error);

  const std::string storedName = storedAssetFileName(fileName);
  const fs::path target = assets / storedName;

  // Decode and write piece by piece. A fault in the text outranks a failed
  // write, so after a write fails the rest of the text is still checked.
  std::optional<CommandError> writeError;
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(target);
  if (!writer) writeError = writer.error();
  std::uint64_t size = 0;
  Status decoded = decodeBase64Streaming(base64Contents, [&](std::string_view bytes) {
    size += bytes.size();
    if (writeError) return;
    if (Status appended = writer.value().append(bytes); !appended) writeError = appended.error();
  });
  if (!decoded) return decoded.error();
  if (writeError) return *writeError;
  if (Status committed = writer.value().commit(/*durable=*/false); !committed) return committed.error();
  return SavedAsset{pathText(target), "assets/" + storedName, size};
}

Result<SavedAsset> saveImportedAsset(const ImportedAssetRequest& request) {
  return saveImportedAsset(request.projectPath, request.fileName, request.base64Contents);
}

Result<ProjectAssetContents> readProjectAsset(const ProjectAssetRequest& request) {
  Result<fs::path> projectFile = validateProjectFilePath(request.projectPath);
  if (!projectFile) return projectFile.error();
  Result<std::string> relative = safePackageRelativePath(request.relativePath);
  if (!relative) return relative.error();
  Result<std::string> bytes = readFileBytes(projectFile.value().parent_path() / relative.value());
  if (!bytes) return bytes.error();
  return ProjectAssetContents{encodeBase64(bytes.value())};
}

}  // namespace orivex::store
