#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_error.h"

// The ZIP archive of an export package.
namespace orivex::exporter {

// Beside the package folder, named after it with ".zip" appended; "tour.zip"
// inside the package path when that has no final name or the name is not
// valid UTF-8.
std::filesystem::path archivePathFor(const std::filesystem::path& packageDir);

// The files of the package in archive order: a depth-first walk with a stack
// of folders; each folder's entries sorted by name in byte order, its files
// taken in that order and its sub-folders pushed (so they are archived in
// reverse name order, after the folder's own files). Links and anything that
// is not a regular file or a folder are left out, as is `skip` (the archive
// itself, when it lies inside the package). Names are relative, "/"-separated.
Result<std::vector<std::string>> packageEntries(const std::filesystem::path& packageDir,
                                                const std::filesystem::path& skip = {});

// Writes the archive, replacing an existing one: one Deflate (level 6) entry
// per file, dated 1980-01-01 00:00:00, Unix mode 0644, no folder entries.
// A file whose name holds "\" is refused (InvalidAssetContents "Unsafe file
// name in export package: <name>") before the archive is created.
// Failure: Filesystem with the system's or the archive writer's message.
Status writePackageArchive(const std::filesystem::path& packageDir, const std::filesystem::path& archivePath);

}  // namespace orivex::exporter
