#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Process services: the running executable, restarting it, and threads with a chosen stack size.
namespace orivex::platform {

// Absolute path of the running executable, resolved once at the first call (call it early, before an
// update may replace the file).
std::filesystem::path currentExecutablePath();

// Replaces the running process with a new run of `executable` with the given arguments (argv[0] first).
// Returns only on failure, with the system's message.
std::string restartProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

// Runs `work` on a new thread with a stack of `stackBytes` and waits for it. False when the thread
// cannot be created.
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace orivex::platform
