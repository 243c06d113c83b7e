#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

// The two file steps of installing an update, which differ between operating systems.
namespace orivex::update {

// Creates a new file for the download (never opens one that exists). Null when it cannot.
std::FILE* createDownloadFile(const std::filesystem::path& path);

// Puts the verified download in the executable's place, with the executable's permissions. The
// running program's own file is replaced (on Windows the running file is first moved aside, since it
// cannot be overwritten; the old copy is removed when that is possible).
std::error_code replaceExecutable(const std::filesystem::path& download, const std::filesystem::path& executable);

}  // namespace orivex::update
