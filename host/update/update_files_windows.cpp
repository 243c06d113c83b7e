#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "host/update/update_files.h"

namespace orivex::update {

namespace fs = std::filesystem;

namespace {

std::error_code lastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

}  // namespace

std::FILE* createDownloadFile(const fs::path& path) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "wb");
  if (file == nullptr) _close(descriptor);
  return file;
}

std::error_code replaceExecutable(const fs::path& download, const fs::path& executable) {
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(download.c_str(), executable.c_str(), kReplace)) return {};
  // A running program's file cannot be overwritten, but it can be renamed: move it aside, put the
  // download in its place, and put it back if that fails.
  fs::path aside = executable;
  aside += L".old";
  if (!MoveFileExW(executable.c_str(), aside.c_str(), kReplace)) return lastError();
  if (!MoveFileExW(download.c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH)) {
    std::error_code error = lastError();
    MoveFileExW(aside.c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH);
    return error;
  }
  // While the old program still runs this fails; the next update's move aside replaces the copy.
  DeleteFileW(aside.c_str());
  return {};
}

}  // namespace orivex::update
