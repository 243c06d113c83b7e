#pragma once

#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"

// Project files and their recovery snapshots. The contents are opaque text.
// Saving or loading adds the project folder to the folders the web view may
// read from (readableFolders()).
namespace orivex::store {

// Writes contents to an accepted project file path, creating missing folders.
// The file is replaced atomically: a crash part-way leaves the old contents.
Result<ProjectFile> saveProjectFile(const ProjectFileRequest& request);

// Reads a whole project file; it must be valid UTF-8 (it is not parsed).
Result<ProjectFile> loadProjectFile(std::string_view path);

// Deletes a recovery snapshot (a name ending ".recovery.json" in any ASCII
// case); one that is already gone counts as deleted.
Status deleteRecoveryFile(std::string_view path);

}  // namespace orivex::store
