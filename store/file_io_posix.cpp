// POSIX side of the store's file access.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>

#include "core/file_descriptor.h"
#include "store/file_io.h"

namespace orivex::store {

namespace {

std::error_code lastError() { return std::error_code(errno, std::generic_category()); }

// A path with a NUL byte would be cut short by the system; refuse it outright.
bool hasNul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

CommandError nulError() { return filesystemError(std::make_error_code(std::errc::invalid_argument)); }

std::error_code writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

std::string randomSuffix() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(10, '0');
  for (char& c : suffix) c = kDigits[random() % 36];
  return suffix;
}

CommandError notRegularFileError() { return CommandError::filesystem("Not a regular file"); }

bool isLink(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// What a write finds at its target before it starts.
enum class ExistingTarget { Nothing, RegularFile, Link };

// Looks at the target without following a link in its last component: a
// folder fails with "Is a directory", a FIFO, device or socket with "Not a
// regular file" (a write must neither block on nor feed one).
Result<ExistingTarget> inspectTarget(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return ExistingTarget::Nothing;
    return filesystemError(lastError());
  }
  if (S_ISLNK(info.st_mode)) return ExistingTarget::Link;
  if (S_ISDIR(info.st_mode)) return filesystemError(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(info.st_mode)) return notRegularFileError();
  return ExistingTarget::RegularFile;
}

}  // namespace

CommandError filesystemError(const std::error_code& error) { return CommandError::filesystem(error.message()); }

Status checkPathText(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  return Done{};
}

Result<std::string> readFileBytes(const std::filesystem::path& path, ReadLimits limits) {
  if (hasNul(path)) return nulError();
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int noFollow = limits.followLink ? 0 : O_NOFOLLOW;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow));
  if (!fd.valid()) {
    if (errno == ELOOP && !limits.followLink && isLink(path)) return notRegularFileError();
    return filesystemError(lastError());
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return filesystemError(lastError());
  if (S_ISDIR(info.st_mode)) return filesystemError(std::make_error_code(std::errc::is_a_directory));
  if (!S_ISREG(info.st_mode)) return notRegularFileError();
  const auto tooLarge = [&] {
    return CommandError::filesystem("The file is larger than " + std::to_string(limits.maxBytes >> 20) + " MiB");
  };
  if (static_cast<std::uint64_t>(info.st_size) > limits.maxBytes) return tooLarge();
  std::string bytes;
  // Read what the size promises in one go, then go on until the end in case the file grew.
  std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024;
  std::size_t used = 0;
  while (true) {
    if (used == bytes.size()) bytes.resize(std::max(capacity, bytes.size() * 2));
    const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return filesystemError(lastError());
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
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
  if (existing.value() == ExistingTarget::Link && ::unlink(path.c_str()) != 0) return filesystemError(lastError());
  // O_NOFOLLOW: a link planted after the check above is refused, not followed.
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) return filesystemError(lastError());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return filesystemError(lastError());
  if (!S_ISREG(info.st_mode)) return notRegularFileError();
  if (::ftruncate(fd.get(), 0) != 0) return filesystemError(lastError());
  if (std::error_code error = writeAll(fd.get(), bytes)) return filesystemError(error);
  if (std::error_code error = fd.close()) return filesystemError(error);
  return Done{};
}

Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  Result<ExistingTarget> existing = inspectTarget(path);
  if (!existing) return existing.error();

  // An existing file must be writable, as for an in-place write. Its
  // permission bits carry over to the new file. A link is replaced by the
  // rename, so neither the file it names nor that file's bits play a part.
  std::optional<mode_t> keepMode;
  if (existing.value() == ExistingTarget::RegularFile) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return filesystemError(lastError());
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return filesystemError(lastError());
    if (!S_ISREG(info.st_mode)) return notRegularFileError();
    keepMode = info.st_mode & 07777;
  }

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temporary = folder / ("." + path.filename().native() + ".tmp-" + randomSuffix());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid() && errno == EEXIST) continue;
    if (!fd.valid()) return filesystemError(lastError());
    const int raw = fd.get();
    AtomicFileWriter writer(path, std::move(temporary), std::move(fd));
    if (keepMode && ::fchmod(raw, *keepMode) != 0) return writer.fail(lastError()).error();
    return writer;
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
  ::unlink(temporary_.c_str());
}

Status AtomicFileWriter::fail(const std::error_code& error) {
  if (!done_) {
    fd_.reset();
    ::unlink(temporary_.c_str());
    done_ = true;
  }
  return filesystemError(error);
}

Status AtomicFileWriter::append(std::string_view bytes) {
  if (done_) return filesystemError(std::make_error_code(std::errc::bad_file_descriptor));
  if (std::error_code error = writeAll(fd_.get(), bytes)) return fail(error);
  return Done{};
}

Status AtomicFileWriter::commit(bool durable) {
  if (done_) return filesystemError(std::make_error_code(std::errc::bad_file_descriptor));
  if (durable && ::fsync(fd_.get()) != 0) return fail(lastError());
  if (std::error_code error = fd_.close()) return fail(error);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(lastError());
  done_ = true;
  if (durable) {
    // Make the rename itself durable; a failure here no longer loses data.
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
  }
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
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return errno == ELOOP ? notRegularFileError() : filesystemError(lastError());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return filesystemError(lastError());
  if (!S_ISREG(info.st_mode)) return notRegularFileError();
  // Reads of a regular file never block; the flag only kept a FIFO from holding the open.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return OpenedFile{std::move(fd), static_cast<std::uint64_t>(info.st_size)};
}

Result<std::size_t> readSome(const FileDescriptor& fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return filesystemError(lastError());
  }
}

Result<EntryType> entryTypeOf(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return EntryType::Missing;
    return filesystemError(lastError());
  }
  if (S_ISLNK(info.st_mode)) return EntryType::Link;
  if (S_ISDIR(info.st_mode)) return EntryType::Folder;
  if (S_ISREG(info.st_mode)) return EntryType::RegularFile;
  return EntryType::Other;
}

Status removeFileIfPresent(const std::filesystem::path& path) {
  if (hasNul(path)) return nulError();
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return Done{};
  return filesystemError(lastError());
}

}  // namespace orivex::store
