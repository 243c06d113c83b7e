#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/known_folders.h"

namespace orivex::platform {

namespace {

// The known folder's path, or an empty path when the shell has none for this user.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
  PWSTR text = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &text))) folder = std::filesystem::path(text);
  CoTaskMemFree(text);
  return folder;
}

}  // namespace

std::filesystem::path documentsDir() { return knownFolder(FOLDERID_Documents); }

std::filesystem::path localAppDataDir() { return knownFolder(FOLDERID_LocalAppData); }

}  // namespace orivex::platform
