// Windows side of the store's file access. Paths reach the API as UTF-16 (the path's native form).
// Every open of an existing name uses FILE_FLAG_OPEN_REPARSE_POINT where a link must not be
// followed, and only files of type FILE_TYPE_DISK that are not folders count as regular files
// (devices such as NUL or CON, and pipes, are refused without reading).
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <random>

#include "core/file_descriptor.h"
#include "store/file_io.h"

namespace orivex::store {

namespace {

std::error_code lastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

bool hasNul(const std::filesystem::path& path) { return path.native().find(L'\0') != std::wstring::npos; }

CommandError nulError() { return filesystemError(std::make_error_code(std::errc::invalid_argument)); }

CommandError notRegularFileError() { return CommandError::filesystem("Not a regular file"); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes a raw handle when it goes out of scope (until it is handed to a descriptor).
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // A C runtime descriptor that owns the handle from now on.
  FileDescriptor toDescriptor(int flags) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle_), flags | _O_BINARY);
    if (fd >= 0) handle_ = INVALID_HANDLE_VALUE;
    return FileDescriptor(fd);
  }

 private:
  HANDLE handle_;
};

HANDLE handleOf(const FileDescriptor& fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd.get())); }

enum class Kind { RegularFile, Folder, Link, Other };

// What an open handle names: a link (reparse point, seen only when opened without following
// it), a folder, a regular file, or anything else (device, pipe, console).
Result<Kind> kindOf(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return Kind::Other;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return filesystemError(lastError());
  }
  if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return Kind::Link;
  if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Folder;
  return Kind::RegularFile;
}

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// What a write finds at its target before it starts.
enum class ExistingTarget { Nothing, RegularFile, Link, LinkedFolder };

Result<ExistingTarget> inspectTarget(const std::filesystem::path& path) {
  Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return ExistingTarget::Nothing;
    return filesystemError(lastError());
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return notRegularFileError();
  if (!GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return filesystemError(lastError());
  }
  const bool folder = info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return folder ? ExistingTarget::LinkedFolder : ExistingTarget::Link;
  if (folder) return filesystemError(std::make_error_code(std::errc::is_a_directory));
  return ExistingTarget::RegularFile;
}

// Removes a link itself (a file link with DeleteFile, a folder link or junction with RemoveDirectory).
bool removeLink(const std::filesystem::path& path, ExistingTarget link) {
  return link == ExistingTarget::LinkedFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
}

std::error_code writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return lastError();
    bytes.remove_prefix(written);
  }
  return {};
}

std::wstring randomSuffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring suffix(10, L'0');
  for (wchar_t& c : suffix) c = kDigits[random() % 36];
  return suffix;
}

// FileRenameInfoEx (Windows 10 1607); mingw-w64's header hides it behind a mistyped version check.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open temporary file over the target with POSIX semantics (Windows 10 1607 and later):
// a target that others hold open with FILE_SHARE_DELETE is replaced, and a link there is replaced
// itself. False with the last error set otherwise.
bool renameWithPosixSemantics(HANDLE temporary, const std::filesystem::path& target) {
  const std::wstring& name = target.native();
  const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  std::string buffer(size, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  return SetFileInformationByHandle(temporary, kFileRenameInfoEx, rename, static_cast<DWORD>(size));
}

bool isUnsupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Where POSIX renames are missing: ReplaceFile swaps in the (closed) temporary file even while
// others hold the target open with FILE_SHARE_DELETE, keeping the target's attributes; a missing
// target, or a link (which ReplaceFile might resolve), is renamed over instead.
bool replaceByName(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  Result<EntryType> existing = entryTypeOf(target);
  if (existing && existing.value() == EntryType::RegularFile) {
    // The old file goes to a backup name of ours and is deleted from there; a reader that still
    // holds it keeps it until it lets go.
    const std::filesystem::path backup = temporary.native() + L".old";
    if (ReplaceFileW(target.c_str(), temporary.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      DeleteFileW(backup.c_str());
      return true;
    }
  }
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

CommandError filesystemError(const std::error_code& error) {
  std::string message = error.message();
  // The system's messages end with a full stop and a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return CommandError::filesystem(message);
}

Status checkPathText(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  return Done{};
}

Result<std::string> readFileBytes(const std::filesystem::path& path, ReadLimits limits) {
  if (hasNul(path)) return nulError();
  const DWORD noFollow = limits.followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN | noFollow, nullptr));
  if (!file.valid()) return filesystemError(lastError());
  Result<Kind> kind = kindOf(file.get());
  if (!kind) return kind.error();
  if (kind.value() == Kind::Folder) return filesystemError(std::make_error_code(std::errc::is_a_directory));
  if (kind.value() != Kind::RegularFile) return notRegularFileError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return filesystemError(lastError());
  const auto tooLarge = [&] {
    return CommandError::filesystem("The file is larger than " + std::to_string(limits.maxBytes >> 20) + " MiB");
  };
  if (static_cast<std::uint64_t>(size.QuadPart) > limits.maxBytes) return tooLarge();
  std::string bytes;
  std::size_t capacity = size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) + 1 : 64 * 1024;
  std::size_t used = 0;
  while (true) {
    if (used == bytes.size()) bytes.resize(std::max(capacity, bytes.size() * 2));
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data() + used, chunk, &got, nullptr)) return filesystemError(lastError());
    if (got == 0) break;
    used += got;
    if (used > limits.maxBytes) return tooLarge();
  }
  bytes.resize(used);
  return bytes;
}

Status writeFileInPlace(const std::filesystem::path& path, std::string_view bytes) {
  if (hasNul(path)) return nulError();
  Result<ExistingTarget> existing = inspectTarget(path);
  if (!existing) return existing.error();
  // A link is removed first, so that the new file takes its place.
  if ((existing.value() == ExistingTarget::Link || existing.value() == ExistingTarget::LinkedFolder) &&
      !removeLink(path, existing.value())) {
    return filesystemError(lastError());
  }
  // FILE_FLAG_OPEN_REPARSE_POINT: a link planted after the check above is opened itself and refused.
  Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return filesystemError(lastError());
  Result<Kind> kind = kindOf(file.get());
  if (!kind) return kind.error();
  if (kind.value() != Kind::RegularFile) return notRegularFileError();
  if (!SetEndOfFile(file.get())) return filesystemError(lastError());
  if (std::error_code error = writeAll(file.get(), bytes)) return filesystemError(error);
  return Done{};
}

Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  Result<ExistingTarget> existing = inspectTarget(path);
  if (!existing) return existing.error();
  if (existing.value() == ExistingTarget::LinkedFolder) {
    return filesystemError(std::make_error_code(std::errc::is_a_directory));
  }
  // An existing file must be writable, as for an in-place write; its attributes carry over.
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (existing.value() == ExistingTarget::RegularFile) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return filesystemError(lastError());
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info)) {
      return filesystemError(lastError());
    }
    attributes = info.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  }

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(L".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = folder / (L"." + path.filename().native() + L".tmp-" + randomSuffix());
    // DELETE access: the finished file is renamed through its own handle.
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, attributes, nullptr));
    if (!file.valid() && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (!file.valid()) return filesystemError(lastError());
    FileDescriptor fd = file.toDescriptor(_O_WRONLY);
    if (!fd.valid()) {
      DeleteFileW(temporary.c_str());
      return filesystemError(std::make_error_code(std::errc::too_many_files_open));
    }
    return AtomicFileWriter(path, std::move(temporary), std::move(fd));
  }
  return filesystemError(std::make_error_code(std::errc::file_exists));
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, std::filesystem::path temporary, FileDescriptor fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(std::move(fd)) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(std::move(other.fd_)),
      done_(std::exchange(other.done_, true)) {}

AtomicFileWriter::~AtomicFileWriter() {
  if (done_) return;
  fd_.reset();
  DeleteFileW(temporary_.c_str());
}

Status AtomicFileWriter::fail(const std::error_code& error) {
  if (!done_) {
    fd_.reset();
    DeleteFileW(temporary_.c_str());
    done_ = true;
  }
  return filesystemError(error);
}

Status AtomicFileWriter::append(std::string_view bytes) {
  if (done_) return filesystemError(std::make_error_code(std::errc::bad_file_descriptor));
  if (std::error_code error = writeAll(handleOf(fd_), bytes)) return fail(error);
  return Done{};
}

Status AtomicFileWriter::commit(bool durable) {
  if (done_) return filesystemError(std::make_error_code(std::errc::bad_file_descriptor));
  const HANDLE handle = handleOf(fd_);
  if (durable && !FlushFileBuffers(handle)) return fail(lastError());
  if (!renameWithPosixSemantics(handle, target_)) {
    if (!isUnsupported(GetLastError())) return fail(lastError());
    fd_.reset();  // the fallback names the temporary file by its path
    if (!replaceByName(temporary_, target_)) return fail(lastError());
  }
  done_ = true;
  fd_.reset();
  return Done{};
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  Result<AtomicFileWriter> writer = AtomicFileWriter::create(path);
  if (!writer) return writer.error();
  if (Status appended = writer.value().append(bytes); !appended) return appended;
  return writer.value().commit(/*durable=*/true);
}

Result<OpenedFile> openRegularFile(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    // A picked file that is gone reads as on the other systems.
    if (isMissing(GetLastError())) return filesystemError(std::make_error_code(std::errc::no_such_file_or_directory));
    return filesystemError(lastError());
  }
  Result<Kind> kind = kindOf(file.get());
  if (!kind) return kind.error();
  if (kind.value() != Kind::RegularFile) return notRegularFileError();
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return filesystemError(lastError());
  FileDescriptor fd = file.toDescriptor(_O_RDONLY);
  if (!fd.valid()) return filesystemError(std::make_error_code(std::errc::too_many_files_open));
  return OpenedFile{std::move(fd), static_cast<std::uint64_t>(size.QuadPart)};
}

Result<std::size_t> readSome(const FileDescriptor& fd, std::span<char> buffer) {
  constexpr std::size_t kMostPerRead = 1u << 30;  // _read takes an unsigned count
  const int got = _read(fd.get(), buffer.data(), static_cast<unsigned>(std::min(buffer.size(), kMostPerRead)));
  if (got < 0) return filesystemError(std::error_code(errno, std::generic_category()));
  return static_cast<std::size_t>(got);
}

Result<EntryType> entryTypeOf(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    if (isMissing(GetLastError())) return EntryType::Missing;
    return filesystemError(lastError());
  }
  Result<Kind> kind = kindOf(handle.get());
  if (!kind) return kind.error();
  switch (kind.value()) {
    case Kind::RegularFile: return EntryType::RegularFile;
    case Kind::Folder: return EntryType::Folder;
    case Kind::Link: return EntryType::Link;
    default: return EntryType::Other;
  }
}

Status removeFileIfPresent(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  if (DeleteFileW(path.c_str()) || isMissing(GetLastError())) return Done{};
  const std::error_code error = lastError();
  // DeleteFile calls a folder "access denied"; say what it is, as on other systems.
  Result<EntryType> type = entryTypeOf(path);
  if (type && type.value() == EntryType::Folder) return filesystemError(std::make_error_code(std::errc::is_a_directory));
  return filesystemError(error);
}

}  // namespace orivex::store
