#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/command_error.h"
#include "core/file_descriptor.h"

// Writing into a package folder that may hold links from someone else. Every
// file is reached through folder descriptors from the package folder down, and
// no link already in the folder is ever followed: a link (or any other file)
// at a written name is replaced, a link where a sub-folder belongs is refused.
namespace orivex::exporter {

class PackageFolder {
 public:
  // Creates the folder with its missing parents and opens it. The folder
  // itself is the author's choice, so a link naming it is followed.
  static Result<PackageFolder> open(const std::filesystem::path& folder);

  // Removes whatever folder or link is at `name` (a link itself, never what it
  // points to) and creates an empty folder there. A plain file of that name is
  // left alone and fails with "Not a directory".
  Status freshFolder(const std::string& name);

  // Writes bytes to a "/"-separated path below the folder (already checked by
  // the relative-path rule), creating missing sub-folders. Whatever is at the
  // last name is replaced, not written through; a folder there fails. A
  // sub-folder on the way that is a link is refused with `refusal`.
  Status replaceFile(std::string_view relativePath, std::string_view bytes, const CommandError& refusal);

  // Creates a new file at a "/"-separated path whose folders exist and copies
  // the source into it; an existing entry of that name (another asset of the
  // same name, a planted link) fails with `exists`.
  Status createFileFrom(std::string_view relativePath, int source, const CommandError& exists);
  Status createFile(std::string_view relativePath, std::string_view bytes, const CommandError& exists);

 private:
  PackageFolder(std::filesystem::path path, FileDescriptor fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  // The folder holding the last name of the path, walked without following links.
  Result<FileDescriptor> parentOf(std::string_view relativePath, bool create, const CommandError& refusal) const;
  // Creates the file (never replacing an entry) and lets fill write it; fill answers an errno or 0.
  Status createFile(std::string_view relativePath, const CommandError& exists, const std::function<int(int)>& fill);

  std::filesystem::path path_;
  FileDescriptor fd_;
};

}  // namespace orivex::exporter
