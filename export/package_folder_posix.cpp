// POSIX side of the package folder: every name is opened relative to a folder
// descriptor with O_NOFOLLOW, so a link planted in the folder is never followed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "export/package_folder.h"

namespace orivex::exporter {

namespace fs = std::filesystem;

namespace {

CommandError systemError(int error) { return CommandError::filesystem(std::system_category().message(error)); }

// open and parentOf pass names on through c_str(), which would cut them short at an embedded NUL,
// so both refuse such input first.
bool hasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Empty parts are kept: "a//b" gives "a", "", "b", and an empty path gives one empty part, so the
// result is never empty.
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

std::string lastName(std::string_view relativePath) {
  const std::size_t slash = relativePath.rfind('/');
  return std::string(slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1));
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again; a short write is
      // handled below by dropping just what was taken.
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int copyAll(int from, int to) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (const int error = writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return error;
  }
}

// A new file in the folder; O_EXCL never follows a link and fails on any existing entry.
FileDescriptor createNew(int folder, const std::string& name) {
  return FileDescriptor(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

}  // namespace

Result<PackageFolder> PackageFolder::open(const fs::path& folder) {
  if (hasNul(folder.native())) return systemError(EINVAL);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return CommandError::filesystem(error.message());
  // No O_NOFOLLOW here, unlike the folders below; O_DIRECTORY makes a plain file fail.
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return systemError(errno);
  return PackageFolder(folder, std::move(fd));
}

Status PackageFolder::freshFolder(const std::string& name) {
  struct stat info {};
  // Looking at the entry itself sends a link to a folder into the unlink branch, not into
  // remove_all. ENOENT is the one failure that means the name is free.
  if (::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(info.st_mode)) {
      if (::unlinkat(fd_.get(), name.c_str(), 0) != 0) return systemError(errno);
    } else if (S_ISDIR(info.st_mode)) {
      // remove_all never follows a link below the folder it removes.
      std::error_code error;
      fs::remove_all(path_ / name, error);
      if (error) return CommandError::filesystem(error.message());
    } else {
      return systemError(ENOTDIR);
    }
  } else if (errno != ENOENT) {
    return systemError(errno);
  }
  // mkdirat fails if the name has been taken again since the check, so success means a new folder.
  if (::mkdirat(fd_.get(), name.c_str(), 0777) != 0) return systemError(errno);
  return Done{};
}

Result<FileDescriptor> PackageFolder::parentOf(std::string_view relativePath, bool create,
                                               const CommandError& refusal) const {
  if (hasNul(relativePath)) return systemError(EINVAL);
  const std::vector<std::string> parts = splitPath(relativePath);
  // The walk gets a descriptor of its own, so replacing it at each step or handing it to the
  // caller leaves fd_ open.
  FileDescriptor folder(::dup(fd_.get()));
  if (!folder.valid()) return systemError(errno);
  // The last name is left out: "a/b/c.js" opens a, then b inside a; "index.html" returns the
  // package folder itself.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const char* name = parts[i].c_str();
    // EEXIST says just that something has the name; the openat below decides whether it is a real
    // folder.
    if (create && ::mkdirat(folder.get(), name, 0777) != 0 && errno != EEXIST) return systemError(errno);
    FileDescriptor next(::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      // Saved before fstatat can overwrite errno. The failed open alone does not tell a link from
      // a plain file, so the entry is looked at again: a link gives the caller's refusal, anything
      // else the original error.
      const int error = errno;
      struct stat info {};
      const bool link = ::fstatat(folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
      return link ? refusal : systemError(error);
    }
    folder = std::move(next);
  }
  return folder;
}

Status PackageFolder::replaceFile(std::string_view relativePath, std::string_view bytes, const CommandError& refusal) {
  Result<FileDescriptor> folder = parentOf(relativePath, true, refusal);
  if (!folder) return folder.error();
  const std::string name = lastName(relativePath);
  // Removing the old entry first replaces a link (or a second name of another
  // file) instead of writing through it; a folder is not removed.
  if (::unlinkat(folder.value().get(), name.c_str(), 0) != 0 && errno != ENOENT) return systemError(errno);
  // O_EXCL makes this fail with EEXIST if an entry has come back since the unlink.
  FileDescriptor file = createNew(folder.value().get(), name);
  if (!file.valid()) return systemError(errno);
  if (const int error = writeAll(file.get(), bytes)) return systemError(error);
  // Closed by hand because a file system may report a failed write as late as close, and a
  // destructor could not return that error.
  if (std::error_code error = file.close()) return CommandError::filesystem(error.message());
  return Done{};
}

Status PackageFolder::createFile(std::string_view relativePath, const CommandError& exists,
                                 const std::function<int(int)>& fill) {
  // No folder is created on the way here, so a missing sub-folder is an error; a link among them
  // is answered with exists too.
  Result<FileDescriptor> folder = parentOf(relativePath, false, exists);
  if (!folder) return folder.error();
  FileDescriptor file = createNew(folder.value().get(), lastName(relativePath));
  if (!file.valid()) return errno == EEXIST ? Status(exists) : systemError(errno);
  if (const int error = fill(file.get())) return systemError(error);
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
