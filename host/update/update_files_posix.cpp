/*
 * Gives the POSIX form of two install steps: creating a download file that must not exist yet, and
 * renaming the finished download over the executable.
 */
#include "host/update/update_files.h"

namespace orivex::update {

namespace fs = std::filesystem;

std::FILE* createDownloadFile(const fs::path& path) { return std::fopen(path.c_str(), "wbx"); }

std::error_code replaceExecutable(const fs::path& download, const fs::path& executable) {
  std::error_code error;
  fs::perms mode = fs::status(executable, error).permissions();
  if (error) {
    mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
           fs::perms::others_exec;
  }
  // Set before the rename, so the path switches to a file whose mode is already right.
  fs::permissions(download, mode, error);
  if (!error) fs::rename(download, executable, error);  // atomic: a running program keeps its old file
  return error;
}

}  // namespace orivex::update
