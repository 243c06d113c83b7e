#pragma once

#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "core/command_error.h"
#include "core/file_descriptor.h"

// File reads and writes of the store. Every failure is a Filesystem error
// carrying the system's description of it.
namespace orivex::store {

// The Filesystem error for a system error code ("No such file or directory", …).
CommandError filesystemError(const std::error_code& error);

// Refuses a path holding a NUL byte ("Invalid argument"): the system would
// cut it short there and act on a different file or folder than named.
Status checkPathText(const std::filesystem::path& path);

// What readFileBytes accepts besides a regular file's path.
struct ReadLimits {
  // When false, a link as the last component is refused rather than followed.
  bool followLink = true;
  std::uint64_t maxBytes = UINT64_MAX;
};

// Reads the whole of a regular file. A folder fails with "Is a directory";
// a FIFO, device or socket (and a link, when limits.followLink is false) with
// "Not a regular file", without blocking or reading from it; a file larger
// than limits.maxBytes with "The file is larger than <n> MiB".
Result<std::string> readFileBytes(const std::filesystem::path& path, ReadLimits limits = {});

// Creates or truncates the file, then writes bytes in one go. A failure can
// leave the file short; use for files that can be made again. A link as the
// last component is replaced by the new file, never written through; a FIFO,
// device or socket there is refused with "Not a regular file".
Status writeFileInPlace(const std::filesystem::path& path, std::string_view bytes);

// Replaces the file's contents so that a reader, or the disk after a crash,
// sees either the old or the new complete contents: the bytes go to a new
// temporary file in the same folder, are flushed to the disk, and the
// temporary file is renamed over the target. On failure the temporary file is
// removed and the target is untouched. The same refusals as an in-place write
// apply (a target that is a folder or not writable fails with the system's
// description, a FIFO, device or socket with "Not a regular file"), and a
// replaced file keeps its permission bits. A link as the last component is
// itself replaced; the file it names is left alone.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Replaces a file through a temporary file in the same folder, written in
// pieces: the target keeps its old contents until commit() renames the
// finished file over it. Dropping the writer without commit() removes the
// temporary file. (writeFileAtomically is this with one piece.)
class AtomicFileWriter {
 public:
  // Checks that an existing target is a writable regular file or a link (a
  // folder or special file is refused, as for an in-place write) and creates
  // the temporary file next to it.
  static Result<AtomicFileWriter> create(const std::filesystem::path& path);

  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  Status append(std::string_view bytes);
  // Flushes the bytes to the disk first when durable is set (project files),
  // then renames the temporary file over the target.
  Status commit(bool durable);

 private:
  AtomicFileWriter(std::filesystem::path target, std::filesystem::path temporary, FileDescriptor fd);
  Status fail(const std::error_code& error);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor fd_;
  bool done_ = false;
};

// A regular file opened for reading, with its size at the time it was opened.
struct OpenedFile {
  FileDescriptor fd;
  std::uint64_t size = 0;
};
// Opens a regular file for reading without following a link in its last component and without
// blocking on a FIFO. A link, folder, FIFO, device or socket there fails with "Not a regular file";
// a missing or unreadable file with the system's description.
Result<OpenedFile> openRegularFile(const std::filesystem::path& path);
// Reads the next bytes of an open file into the front of the buffer; answers how many (0 at its end).
Result<std::size_t> readSome(const FileDescriptor& fd, std::span<char> buffer);

// What is at a path, without following a link in its last component.
enum class EntryType { Missing, RegularFile, Folder, Link, Other };
Result<EntryType> entryTypeOf(const std::filesystem::path& path);

// Removes one file (never a folder). A file that is already gone counts as removed.
Status removeFileIfPresent(const std::filesystem::path& path);

}  // namespace orivex::store
