// Windows side of the package folder. Names are reached by path from the package folder down; every
// folder on the way is checked without following a reparse point (a link or junction where a
// sub-folder belongs is refused), and the folder holding the written name is kept open without
// FILE_SHARE_DELETE while its file is made, so it cannot be swapped for a link in the meantime.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "core/command_records.h"
#include "export/package_folder.h"
#include "platform/windows_text.h"
#include "store/file_io.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

CommandError windowsError(DWORD error) { return CommandError::filesystem(platform::windowsErrorMessage(error)); }
// Has to run right after the failing call, because a later Win32 call may overwrite the thread's
// last error.
CommandError lastError() { return windowsError(GetLastError()); }
CommandError posixError(std::errc error) { return CommandError::filesystem(std::make_error_code(error).message()); }

bool hasNul(std::wstring_view text) { return text.find(L'\0') != std::wstring_view::npos; }

// Empty parts are kept, so "a//b" gives three parts and an empty path one; callers can count on at
// least one part.
std::vector<std::string> splitPath(std::string_view relativePath) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= relativePath.size()) {
    const std::size_t end = std::min(relativePath.find('/', start), relativePath.size());
    parts.emplace_back(relativePath.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A folder held open: others may read and write in it but neither rename nor delete it.
FileDescriptor holdFolder(const fs::path& folder) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileDescriptor();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  // Once wrapped, the handle is closed through the descriptor; if wrapping fails it still belongs
  // to this function and has to be closed here.
  if (fd < 0) CloseHandle(handle);
  return FileDescriptor(fd);
}

// Removes a link itself, never what it leads to.
bool removeLink(const fs::path& path) {
  // GetFileAttributesW describes the link, not its target. A junction or folder link carries the
  // directory bit and needs RemoveDirectoryW; a file link needs DeleteFileW. If the attributes
  // cannot be read, DeleteFileW is tried and its error is the one reported.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return RemoveDirectoryW(path.c_str());
  }
  return DeleteFileW(path.c_str());
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // _write takes an unsigned count but answers an int, so one call is capped at 1 GiB: 2.5 GiB
    // go out as 1, 1 and 0.5 GiB when each write is complete.
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int written = _write(fd, bytes.data(), chunk);
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int copyAll(int from, int to) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const int got = _read(from, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int error = writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return error;
  }
}

// A new file (never replacing an entry; CREATE_NEW does not follow a link there either).
FileDescriptor createNew(const fs::path& file) {
  // CREATE_NEW fails when the name is taken. FILE_SHARE_READ lets others read the file while it is
  // written but not write or delete it.
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileDescriptor();
  // _O_BINARY keeps the bytes as given; in text mode a \n would become \r\n and spoil media files.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return FileDescriptor(fd);
}

// Joins part by part, so the "/" of the package path never reaches pathFromText. The path has to
// be relative already: an absolute part would replace what was joined before it under the /= rule.
fs::path below(const fs::path& folder, std::string_view relativePath) {
  fs::path path = folder;
  for (const std::string& part : splitPath(relativePath)) path /= pathFromText(part);
  return path;
}

}  // namespace

Result<PackageFolder> PackageFolder::open(const fs::path& folder) {
  if (hasNul(folder.native())) return posixError(std::errc::invalid_argument);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return CommandError::filesystem(error.message());
  // The folder itself is the author's choice: a link naming it is followed.
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  // The failure is the C runtime's, not a Win32 one, so GetLastError would not explain it and a
  // fixed error is returned.
  if (fd < 0) {
    CloseHandle(handle);
    return posixError(std::errc::too_many_files_open);
  }
  return PackageFolder(folder, FileDescriptor(fd));
}

Status PackageFolder::freshFolder(const std::string& name) {
  const fs::path folder = path_ / pathFromText(name);
  // The type of the entry decides how the name is cleared: a link is removed by itself, a folder
  // with its contents, and whatever lands in default stays untouched.
  Result<store::EntryType> existing = store::entryTypeOf(folder);
  if (!existing) return existing.error();
  switch (existing.value()) {
    case store::EntryType::Missing:
      break;
    case store::EntryType::Link:
      if (!removeLink(folder)) return lastError();
      break;
    case store::EntryType::Folder: {
      std::error_code error;
      fs::remove_all(folder, error);
      if (error) return CommandError::filesystem(error.message());
      break;
    }
    default:
      return posixError(std::errc::not_a_directory);
  }
  // Also fails if something has taken the name again since the check, so success means a newly
  // made folder.
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return lastError();
  return Done{};
}

Result<FileDescriptor> PackageFolder::parentOf(std::string_view relativePath, bool create,
                                               const CommandError& refusal) const {
  if (relativePath.find('\0') != std::string_view::npos) return posixError(std::errc::invalid_argument);
  const std::vector<std::string> parts = splitPath(relativePath);
  fs::path folder = path_;
  // A path with one name skips the loop and gets the package folder itself.
  FileDescriptor held = holdFolder(folder);
  if (!held.valid()) return lastError();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    folder /= pathFromText(parts[i]);
    // ERROR_ALREADY_EXISTS is let through whatever the entry is; the type check below tells
    // folder, link and file apart.
    if (create && !CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return lastError();
    }
    Result<store::EntryType> type = store::entryTypeOf(folder);
    if (!type) return type.error();
    if (type.value() == store::EntryType::Link) return refusal;
    if (type.value() == store::EntryType::Missing) return windowsError(ERROR_PATH_NOT_FOUND);
    if (type.value() != store::EntryType::Folder) return posixError(std::errc::not_a_directory);
    FileDescriptor next = holdFolder(folder);
    if (!next.valid()) return lastError();
    // The parent is let go after its sub-folder has been opened, so some folder on the path is
    // open throughout the walk.
    held = std::move(next);
  }
  return held;
}

Status PackageFolder::replaceFile(std::string_view relativePath, std::string_view bytes, const CommandError& refusal) {
  // Kept in a local until the end, so the parent folder stays open while the old entry is removed
  // and the new file written.
  Result<FileDescriptor> folder = parentOf(relativePath, true, refusal);
  if (!folder) return folder.error();
  const fs::path file = below(path_, relativePath);
  // Removing the old entry first replaces a link instead of writing through it; a folder stays.
  Result<store::EntryType> existing = store::entryTypeOf(file);
  if (!existing) return existing.error();
  if (existing.value() == store::EntryType::Folder) return posixError(std::errc::is_a_directory);
  if (existing.value() == store::EntryType::Link && !removeLink(file)) return lastError();
  // An entry of another type is not removed, and createNew then fails because its name is taken.
  if (existing.value() == store::EntryType::RegularFile && !DeleteFileW(file.c_str())) return lastError();
  FileDescriptor target = createNew(file);
  if (!target.valid()) return lastError();
  // writeAll answers a C runtime errno, so its text comes from generic_category; system_category
  // would read the same number as a Win32 code.
  if (const int error = writeAll(target.get(), bytes)) return CommandError::filesystem(std::generic_category().message(error));
  if (std::error_code error = target.close()) return CommandError::filesystem(error.message());
  return Done{};
}

Status PackageFolder::createFile(std::string_view relativePath, const CommandError& exists,
                                 const std::function<int(int)>& fill) {
  Result<FileDescriptor> folder = parentOf(relativePath, false, exists);
  if (!folder) return folder.error();
  FileDescriptor file = createNew(below(path_, relativePath));
  if (!file.valid()) {
    // A taken name becomes the caller's message, which can say what the clash means; other errors
    // keep their own text.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Status(exists) : windowsError(error);
  }
  if (const int error = fill(file.get())) return CommandError::filesystem(std::generic_category().message(error));
  if (std::error_code error = file.close()) return CommandError::filesystem(error.message());
  return Done{};
}

Status PackageFolder::createFileFrom(std::string_view relativePath, int source, const CommandError& exists) {
  return createFile(relativePath, exists, [source](int target) { return copyAll(source, target); });
}

Status PackageFolder::createFile(std::string_view relativePath, std::string_view bytes, const CommandError& exists) {
  return createFile(relativePath, exists, [bytes](int target) { return writeAll(target, bytes); });
}

}  // namespace orivex::exporter
