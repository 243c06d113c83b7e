/*
 * Stores imported media in a project's assets/ folder and reads it back. An import derives the
 * folder from the project path, makes sure assets/ is a real folder, maps the file name to a flat
 * one and writes through an AtomicFileWriter, whose commit() replaces the target. Base64 text is
 * decoded straight into such a writer, while streamed and copied files share ImportedAssetWriter
 * and its order of open, append and commit. Streams and reads ask a FolderCheck before they touch
 * the project folder.
 */
#include "store/project_assets.h"

#include <optional>
#include <vector>

#include "store/base64.h"
#include "store/file_io.h"
#include "store/path_rules.h"

namespace orivex::store {

namespace fs = std::filesystem;

namespace {

// Answers both refusals of a read: a folder that mayRead rejects, and a file that resolves to a
// place outside the folder.
constexpr std::string_view kOutsideOpenedFolders = "Refusing to read outside the project folders opened in this session";

// Creates <folder>/assets when missing; an assets/ that is a link (which could
// lead anywhere) or not a folder is refused.
Result<fs::path> assetsFolder(const fs::path& projectFolder) {
  const fs::path assets = projectFolder / "assets";
  std::error_code error;
  fs::create_directories(assets, error);
  if (error) return filesystemError(error);
  // create_directories also succeeds when assets is already a link to a folder, so its success
  // does not prove that the folder is a real one. The entry itself has to be examined.
  Result<EntryType> type = entryTypeOf(assets);
  if (!type) return type.error();
  if (type.value() == EntryType::Link) return CommandError::filesystem("Refusing to write through a link: " + pathText(assets));
  if (type.value() != EntryType::Folder) return filesystemError(std::make_error_code(std::errc::not_a_directory));
  return assets;
}

// Component-wise prefix test on canonical paths.
bool isInside(const fs::path& folder, const fs::path& file) {
  // Comparing components keeps "/a/tour2/x" out of "/a/tour": "tour2" differs from "tour", though
  // a plain string prefix would match. The end of the file path is tested before it is
  // dereferenced, and a path equal to the folder counts as inside. Neither path may hold "..",
  // which would be compared as an ordinary name.
  auto f = folder.begin(), p = file.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (p == file.end() || *f != *p) return false;
  }
  return true;
}

}  // namespace

namespace {

// Where an imported file goes: the project folder and the file in its assets/ folder.
struct ImportTarget {
  fs::path folder;
  std::string storedName;
  fs::path file;

  // The relative path is joined with "/" by hand, so it has the same form on every platform,
  // unlike the absolute one. The caller supplies the size, because only it has counted the bytes.
  InProjectFolder<SavedAsset> saved(std::uint64_t size) const {
    return {{pathText(file), "assets/" + storedName, size}, folder};
  }
};

// Answers an empty path for a bare file name such as "project.json". ImportedAssetWriter::open
// refuses that case itself.
Result<fs::path> projectFolderOf(std::string_view projectPath) {
  Result<fs::path> projectFile = validateProjectFilePath(projectPath);
  if (!projectFile) return projectFile.error();
  if (Status usable = checkPathText(projectFile.value()); !usable) return usable.error();
  return projectFile.value().parent_path();
}

// Creates assets/ as a side effect, so a caller that needs permission for the folder must obtain
// it before calling this.
Result<ImportTarget> importTarget(const fs::path& folder, std::string_view fileName) {
  Result<fs::path> assets = assetsFolder(folder);
  if (!assets) return assets.error();
  std::string storedName = storedAssetFileName(fileName);
  // Must come before the return, which moves storedName away.
  fs::path file = assets.value() / storedName;
  return ImportTarget{folder, std::move(storedName), std::move(file)};
}

}  // namespace

Result<InProjectFolder<SavedAsset>> saveImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                      std::string_view base64Contents) {
  Result<fs::path> folder = projectFolderOf(projectPath);
  if (!folder) return folder.error();
  Result<ImportTarget> target = importTarget(folder.value(), fileName);
  if (!target) return target.error();

  // Decode and write piece by piece. A fault in the text outranks a failed
  // write, so after a write fails the rest of the text is still checked.
  std::optional<CommandError> writeError;
  // A failure here is kept rather than returned, so that the text is still decoded and a fault in
  // it can be reported first.
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(target.value().file);
  if (!writer) writeError = writer.error();
  std::uint64_t size = 0;
  Status decoded = decodeBase64Streaming(base64Contents, [&](std::string_view bytes) {
    size += bytes.size();
    // Also guards the next line: when create() failed, writeError is already set and
    // writer.value() is never reached.
    if (writeError) return;
    if (Status appended = writer.value().append(bytes); !appended) writeError = appended.error();
  });
  // The order of these two checks gives the text its precedence: the name ".." with the text "e"
  // reports the invalid length, not the directory error.
  if (!decoded) return decoded.error();
  if (writeError) return *writeError;
  // An earlier file of that name is replaced only here, once the whole text has been decoded and
  // written.
  if (Status committed = writer.value().commit(/*durable=*/false); !committed) return committed.error();
  return target.value().saved(size);
}

ImportedAssetWriter::ImportedAssetWriter(fs::path folder, std::string storedName, fs::path file,
                                         AtomicFileWriter writer)
    : folder_(std::move(folder)), storedName_(std::move(storedName)), file_(std::move(file)), writer_(std::move(writer)) {}

Result<ImportedAssetWriter> ImportedAssetWriter::open(std::string_view projectPath, std::string_view fileName,
                                                      const FolderCheck& mayWrite) {
  Result<fs::path> folder = projectFolderOf(projectPath);
  if (!folder) return folder.error();
  // Asked before importTarget, which would otherwise create assets/ inside a folder the session
  // has not opened.
  if (folder.value().empty() || !mayWrite(folder.value())) {
    return CommandError::filesystem(std::string(kOutsideOpenedFoldersWrite));
  }
  Result<ImportTarget> target = importTarget(folder.value(), fileName);
  if (!target) return target.error();
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(target.value().file);
  if (!writer) return writer.error();
  return ImportedAssetWriter(target.value().folder, target.value().storedName, target.value().file,
                             std::move(writer).value());
}

Status ImportedAssetWriter::append(std::string_view bytes) {
  if (Status appended = writer_.append(bytes); !appended) return appended.error();
  // Counted only after a successful append, so written() never includes bytes the writer refused.
  written_ += bytes.size();
  return Done{};
}

Result<InProjectFolder<SavedAsset>> ImportedAssetWriter::commit() {
  if (Status committed = writer_.commit(/*durable=*/false); !committed) return committed.error();
  // Rebuilds the ImportTarget so that both ways of importing fill in the record through the same
  // saved().
  return ImportTarget{folder_, storedName_, file_}.saved(written_);
}

Result<InProjectFolder<SavedAsset>> streamImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                        const FolderCheck& mayWrite, const ChunkReader& read,
                                                        const WriteProgress& progress) {
  // Opened before the first read, so a refused import takes no bytes from the reader.
  Result<ImportedAssetWriter> writer = ImportedAssetWriter::open(projectPath, fileName, mayWrite);
  if (!writer) return writer.error();

  // Large enough that a system call moves a good amount, small enough to stay out of the way.
  constexpr std::size_t kPieceSize = 1 << 20;
  std::vector<char> buffer(kPieceSize);
  for (;;) {
    Result<std::size_t> got = read(buffer);
    if (!got) return got.error();
    // Zero means the end, so a reader must not answer it for "nothing yet": the bytes so far would
    // be committed as the whole file. A source that is empty from the start becomes an empty file.
    if (got.value() == 0) break;
    if (Status appended = writer.value().append({buffer.data(), got.value()}); !appended) return appended.error();
    // Asked after the last piece too, so an import can still be cancelled when all its bytes are
    // written but not committed.
    if (!progress(writer.value().written())) return CommandError::filesystem(std::string(kImportCancelled));
  }
  // A dropped writer removes its temporary file, so every return above leaves no partial file.
  return writer.value().commit();
}

Result<InProjectFolder<SavedAsset>> copyImportedAsset(std::string_view projectPath, std::string_view fileName,
                                                      const FolderCheck& mayWrite, const fs::path& source,
                                                      const WriteProgress& progress) {
  // The source is opened first, so one that cannot be used fails before assets/ is created. The
  // reader below borrows the descriptor from this local, which outlives the streaming call.
  Result<OpenedFile> opened = openRegularFile(source);
  if (!opened) return opened.error();
  const FileDescriptor& fd = opened.value().fd;
  return streamImportedAsset(projectPath, fileName, mayWrite, [&fd](std::span<char> buffer) { return readSome(fd, buffer); },
                             progress);
}

Result<InProjectFolder<SavedAsset>> saveImportedAsset(const ImportedAssetRequest& request) {
  return saveImportedAsset(request.projectPath, request.fileName, request.base64Contents);
}

Result<ProjectAssetContents> readProjectAsset(const ProjectAssetRequest& request, const FolderCheck& mayRead) {
  Result<fs::path> projectFile = validateProjectFilePath(request.projectPath);
  if (!projectFile) return projectFile.error();
  Result<std::string> relative = safePackageRelativePath(request.relativePath);
  if (!relative) return relative.error();
  const fs::path folder = projectFile.value().parent_path();
  const fs::path named = folder / relative.value();
  if (Status usable = checkPathText(named); !usable) return usable.error();
  // The checks up to here work on the paths as given; mayRead sees the folder as the request
  // spells it, not its canonical form.
  if (folder.empty() || !mayRead(folder)) return CommandError::filesystem(std::string(kOutsideOpenedFolders));

  // A link inside the project folder may lead out of it: judge the file by
  // where it really is, then open that very path without following a link.
  std::error_code error;
  const fs::path canonicalFolder = fs::canonical(folder, error);
  if (error) return filesystemError(error);
  // canonical() needs an existing file, so a missing asset fails here with the system's message.
  const fs::path file = fs::canonical(named, error);
  if (error) return filesystemError(error);
  if (!isInside(canonicalFolder, file)) return CommandError::filesystem(std::string(kOutsideOpenedFolders));
  // The canonical path held no links when it was resolved; not following one now covers a link put
  // in its place since.
  Result<std::string> bytes = readFileBytes(file, {.followLink = false});
  if (!bytes) return bytes.error();
  return ProjectAssetContents{encodeBase64(bytes.value())};
}

}  // namespace orivex::store
