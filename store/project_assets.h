#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"
#include "store/file_io.h"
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

// Where the bytes of a streamed import come from: fills the front of the buffer and answers how many
// bytes it put there (0 at the end of the file), or why reading failed.
using ChunkReader = std::function<Result<std::size_t>(std::span<char> buffer)>;
// Told the bytes written so far after each piece; answers false to cancel the import.
using WriteProgress = std::function<bool(std::uint64_t written)>;

inline constexpr std::string_view kImportCancelled = "The import was cancelled";
inline constexpr std::string_view kOutsideOpenedFoldersWrite =
    "Refusing to write outside the project folders opened in this session";

// An imported file written piece by piece, with the rules of saveImportedAsset: the target replaces an
// earlier file of its name only at commit(); dropped before that, nothing of it is left on disk.
class ImportedAssetWriter {
 public:
  // Checks the project path, that mayWrite accepts its folder, and the assets/ folder, and opens the
  // temporary file.
  static Result<ImportedAssetWriter> open(std::string_view projectPath, std::string_view fileName,
                                          const FolderCheck& mayWrite);
  Status append(std::string_view bytes);
  std::uint64_t written() const { return written_; }
  Result<InProjectFolder<SavedAsset>> commit();

 private:
  ImportedAssetWriter(std::filesystem::path folder, std::string storedName, std::filesystem::path file,
                      AtomicFileWriter writer);
  std::filesystem::path folder_;
  std::string storedName_;
  std::filesystem::path file_;
  AtomicFileWriter writer_;
  std::uint64_t written_ = 0;
};

// saveImportedAsset for bytes that arrive in pieces: the same stored name, refusals, link handling
// and replacement, but the project folder must also pass mayWrite. The bytes are written as they are
// read, so memory use does not grow with the file. A failed read or write, or a cancel from
// progress, fails with its text and leaves no partial file (an earlier file of that name stays whole).
Result<InProjectFolder<SavedAsset>> streamImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                        const FolderCheck& mayWrite, const ChunkReader& read,
                                                        const WriteProgress& progress);

// streamImportedAsset for a file the author picked on this computer, copied by its path. The source
// is opened without following a link in its last component and must be a regular file: a link,
// folder, FIFO, device or socket is refused ("Not a regular file") before anything is written.
Result<InProjectFolder<SavedAsset>> copyImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                      const FolderCheck& mayWrite, const std::filesystem::path& source,
                                                      const WriteProgress& progress);

// Reads a regular file below the project folder, named by a path that passes
// safePackageRelativePath, and answers its bytes in Base64. Refused unless
// mayRead accepts the project folder and the file, with every link resolved,
// still lies inside that folder.
Result<ProjectAssetContents> readProjectAsset(const ProjectAssetRequest& request, const FolderCheck& mayRead);

}  // namespace orivex::store
