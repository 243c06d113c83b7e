/*
 * Works out the preview folder from the local application data folder, empties and recreates it,
 * and keeps one preview server pointed at it. Both public commands derive the folder through
 * tourPreviewDir, so they agree on it and fail alike without a data folder. startTourPreview
 * itself neither creates nor empties the folder; prepareTourPreviewDir does.
 */
#include "preview/tour_preview.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/app_identity.h"
#include "core/command_records.h"
#include "preview/preview_server.h"
#include "store/file_io.h"

namespace orivex::preview {

namespace fs = std::filesystem;

Result<fs::path> tourPreviewDir(const fs::path& localAppDataDir) {
  // An empty base would give a path relative to the working directory, and preparing would then
  // delete there.
  if (localAppDataDir.empty()) {
    return CommandError::filesystem("The local application data folder is not available");
  }
  return localAppDataDir / std::string(identity::kAppIdentifier) / "tour-preview";
}

Result<std::string> prepareTourPreviewDir(const fs::path& localAppDataDir) {
  Result<fs::path> folder = tourPreviewDir(localAppDataDir);
  if (!folder) return folder.error();
  std::error_code error;
  Result<store::EntryType> existing = store::entryTypeOf(folder.value());
  if (!existing) return existing.error();
  switch (existing.value()) {
    case store::EntryType::Missing:
      break;
    case store::EntryType::Link:
      // The link itself goes, never what it leads to.
      fs::remove(folder.value(), error);
      break;
    case store::EntryType::Folder:
      fs::remove_all(folder.value(), error);
      break;
    default:
      // A plain file of that name is not ours to delete.
      return CommandError::filesystem(std::make_error_code(std::errc::not_a_directory).message());
  }
  // Covers both removals above; with nothing there, error is still clear.
  if (error) return CommandError::filesystem(error.message());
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
  // Held during the start too, so two first calls at once cannot start two servers.
  std::lock_guard lock(slotMutex);
  if (server != nullptr) {
    server->setRoot(folder.value());
    return server->address();
  }
  Result<std::unique_ptr<PreviewServer>> started = PreviewServer::start(folder.value());
  // The slot is still null, so a later call can try again.
  if (!started) return started.error();
  server = std::move(started).value().release();
  return server->address();
}

}  // namespace orivex::preview
