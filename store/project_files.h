#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/command_error.h"
#include "core/command_records.h"
#include "store/in_project_folder.h"

// Project files and their recovery snapshots. The contents are opaque text.
namespace orivex::store {

// The largest project file or snapshot the store reads.
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{256} << 20;

// Writes contents to an accepted project file path, creating missing folders.
// The file is replaced atomically: a crash part-way leaves the old contents.
// A link at the path is replaced, never written through.
Result<InProjectFolder<ProjectFile>> saveProjectFile(const ProjectFileRequest& request);

// Reads a whole project file; it must be valid UTF-8 (it is not parsed).
Result<InProjectFolder<ProjectFile>> loadProjectFile(std::string_view path);

// Reads the text of a project file or snapshot: a regular file (not a link,
// FIFO or device) of at most kMaxProjectFileBytes holding valid UTF-8.
Result<std::string> readProjectFileText(const std::filesystem::path& file);

// Deletes a recovery snapshot (a name ending ".recovery.json" in any ASCII
// case); one that is already gone counts as deleted.
Status deleteRecoveryFile(std::string_view path);

}  // namespace orivex::store
