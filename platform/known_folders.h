#pragma once

#include <filesystem>

// The user's known folders.
namespace orivex::platform {

// The user's Documents folder (Linux: the XDG documents folder, $HOME/Documents when none is configured).
std::filesystem::path documentsDir();

// The per-user local application data folder (Linux: $XDG_DATA_HOME, default ~/.local/share).
std::filesystem::path localAppDataDir();

}  // namespace orivex::platform
