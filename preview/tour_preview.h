#pragma once

#include <filesystem>
#include <string>

#include "core/command_error.h"

// The private preview folder and the one preview server of the process.
namespace orivex::preview {

// <local application data>/com.orivexstudio.studio/tour-preview.
// Failure (no local application data folder): Filesystem.
Result<std::filesystem::path> tourPreviewDir(const std::filesystem::path& localAppDataDir);

// prepare_tour_preview_dir: removes whatever is at the preview folder (a plain
// file there fails), creates it afresh and answers its path as text.
Result<std::string> prepareTourPreviewDir(const std::filesystem::path& localAppDataDir);

// start_tour_preview: starts the process's preview server on an ephemeral
// loopback port, or repoints the running one at the preview folder; answers
// "http://127.0.0.1:<port>/". The server lives until the process ends.
Result<std::string> startTourPreview(const std::filesystem::path& localAppDataDir);

}  // namespace orivex::preview
