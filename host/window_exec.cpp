#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "host/window_launch.h"

namespace {

// Where the window program lies beside this one: in the same folder in a build tree, in the
// package's private folder once installed.
std::filesystem::path findWindowProgram() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const auto folder = self.parent_path();
  for (const auto& candidate : {folder / ORIVEX_WINDOW_PROGRAM, folder / ORIVEX_INSTALLED_WINDOW_PROGRAM}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

int openStudioWindow([[maybe_unused]] int argc, char** argv) {
  const auto program = findWindowProgram();
  if (program.empty()) {
    std::cerr << "The studio window is not installed beside this program (" ORIVEX_WINDOW_PROGRAM ")\n";
    return 1;
  }
  // The same arguments, argv[0] included, so the window keeps this program's name.
  ::execv(program.c_str(), argv);
  std::cerr << "Could not start the studio window: " << std::strerror(errno) << "\n";
  return 1;
}
