#include "preview/tour_preview.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/app_identity.h"
#include "core/command_records.h"
#include "preview/preview_server.h"

namespace orivex::preview {

namespace fs = std::filesystem;

Result<fs::path> tourPreviewDir(const fs::path& localAppDataDir) {
  if (localAppDataDir.empty()) {
    return CommandError::filesystem("The local application data folder is not available");
  }
  return localAppDataDir / std::string(identity::kAppIdentifier) / "tour-preview";
}

Result<std::string> prepareTourPreviewDir(const fs::path& localAppDataDir) {
  Result<fs::path> folder = tourPreviewDir(localAppDataDir);
  if (!folder) return folder.error();
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder.value(), error);
  if (fs::exists(status)) {
    // Only a folder is removed whole; a plain file of that name is not ours to delete.
    if (!fs::is_directory(status) && !fs::is_symlink(status)) {
      return CommandError::filesystem(std::system_category().message(ENOTDIR));
    }
    fs::remove_all(folder.value(), error);
    if (error) return CommandError::filesystem(error.message());
  }
  fs::create_directories(folder.value(), error);
  if (error) return CommandError::filesystem(error.message());
  return pathText(folder.value());
}

Result<std::string> startTourPreview(const fs::path& localAppDataDir) {
  // The slot: one server per process, never stopped, never restarted.
  static std::mutex slotMutex;
  static PreviewServer* server = nullptr;

  Result<fs::path> folder = tourPreviewDir(localAppDataDir);
  if (!folder) return folder.error();
  std::lock_guard lock(slotMutex);
  if (server != nullptr) {
    server->setRoot(folder.value());
    return server->address();
  }
  Result<std::unique_ptr<PreviewServer>> started = PreviewServer::start(folder.value());
  if (!started) return started.error();
  server = std::move(started).value().release();
  return server->address();
}

}  // namespace orivex::preview
